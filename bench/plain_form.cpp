// SPDX-License-Identifier: GPL-3.0-or-later
#include "plain_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <climits>
#include <cstdlib>
#include <map>
#include <mntent.h>
#include <stdexcept>

#include "form_description.h"

namespace lumiver::bench {

namespace {

// Builds a plain Qt window from the lines of a text description and fills its lists from the file
// system. readDescription supplies the lines; buildPlainForm makes the window from the first and
// passes the rest to Builder, which creates the controls recursively and records in the PlainForm
// those to be filled later. With Views the lists and drive combos start empty, and showFolder and
// fillDrives fill them through those records, so both calls come after the build. With
// FilledWidgets the lists are filled during the build from the current directory.
void colour(QWidget* w, QPalette::ColorRole role, const QString& name) {
    if (name.isEmpty())
        return;
    QPalette p = w->palette();
    p.setColor(role, QColor(name));
    w->setPalette(p);
}

// Gives the root and then one entry per path component: "/home/user" becomes "/", "home", "user",
// and "/" alone stays a single entry.
QStringList folderChain(const QString& path) {
    QStringList out{"/"};
    for (const QString& part : path.split('/', Qt::SkipEmptyParts))
        out << part;
    return out;
}

class Builder {
public:
    Builder(PlainForm& form, PlainLists lists) : form_(form), lists_(lists) {}

    // Builds the controls of lines[at..] into `parent` up to the matching "end".
    qsizetype build(const QStringList& lines, qsizetype at, QWidget* parent) {
        // The control made most recently at this level; a "begin" line opens the children of that
        // control, so it must follow it directly.
        QWidget* last = nullptr;
        std::map<QString, QLabel*> counts;
        for (; at < lines.size(); ++at) {
            const QString& line = lines[at];
            if (line == "end")
                break;
            if (line == "begin") {
                // The nested call returns the index of its own "end", and the loop's ++at then
                // steps past it.
                at = build(lines, at + 1, last);
                continue;
            }
            const ControlLine c = ControlLine::fromLine(line);
            last = control(c, parent, counts);
        }
        // Labels are joined to lists only after the loop, so either may come first in the
        // description. The match is on the exact pattern text. Lists from nested levels are
        // already in form_.files, so a label out here can serve them too, while a count found
        // deeper down is kept.
        for (PlainForm::FileList& list : form_.files)
            if (!list.count && counts.count(list.pattern))
                list.count = counts[list.pattern];
        return at;
    }

private:
    QWidget* control(const ControlLine& c, QWidget* parent, std::map<QString, QLabel*>& counts) {
        QWidget* w = nullptr;
        if (c.kind == "label") {
            auto* label = new QLabel(c.text, parent);
            // One number carries two settings: the low 16 bits are the Qt alignment flags and the
            // bit above them turns on word wrap. For images the same field means something else,
            // with 1 asking for scaled contents.
            label->setAlignment(Qt::Alignment(c.align & 0xffff));
            label->setWordWrap(c.align & 0x10000);
            colour(label, QPalette::WindowText, c.fore);
            colour(label, QPalette::Window, c.back);
            if (c.role.startsWith("count:"))
                counts[c.role.mid(6)] = label;
            w = label;
        } else if (c.kind == "image") {
            const QPixmap picture(c.text);
            if (picture.isNull())
                throw std::runtime_error("cannot read the picture " + c.text.toStdString());
            auto* image = new QLabel(parent);
            image->setPixmap(picture);
            image->setScaledContents(c.align == 1);
            w = image;
        } else if (c.kind == "edit") {
            auto* edit = new QLineEdit(c.text, parent);
            colour(edit, QPalette::Text, c.fore);
            colour(edit, QPalette::Base, c.back);
            if (c.role == "dirtext")
                form_.dirTexts.push_back(edit);
            else if (c.role == "dest-dirtext")
                form_.destTexts.push_back(edit);
            w = edit;
        } else if (c.kind == "list") {
            w = list(c, parent);
        } else if (c.kind == "combo") {
            auto* combo = new QComboBox(parent);
            // Filled lists read the drives with the rest; views get them at
            // fillDrives().
            if (lists_ == PlainLists::FilledWidgets)
                combo->addItems(c.text.split('|'));
            colour(combo, QPalette::Text, c.fore);
            colour(combo, QPalette::Base, c.back);
            if (c.role == "drives")
                form_.drives.push_back(combo);
            w = combo;
        } else {
            w = new QWidget(parent);
            colour(w, QPalette::Window, c.back);
        }
        QFont font(c.family);
        // The sign selects the unit: 9.5 is a size in points, -13 means 13 pixels, and 0 leaves
        // the size to QFont.
        if (c.pointSize > 0)
            font.setPointSizeF(c.pointSize);
        else if (c.pointSize < 0)
            font.setPixelSize(int(-c.pointSize));
        font.setBold(c.bold);
        font.setItalic(c.italic);
        w->setFont(font);
        w->setAutoFillBackground(c.autoFill);
        w->setGeometry(c.x, c.y, c.w, c.h);
        // Every control of Lumiver's takes mouse moves.
        w->setMouseTracking(true);
        w->setVisible(c.visible);
        return w;
    }

    QWidget* list(const ControlLine& c, QWidget* parent) {
        QListView* view = nullptr;
        // Lists built this way are not recorded in form_.files or form_.dirs, so showFolder() has
        // no lists to update in such a form.
        if (lists_ == PlainLists::FilledWidgets) {
            auto* widget = new QListWidget(parent);
            const QString here = QDir::currentPath();
            if (c.role.startsWith("files:")) {
                const QStringList filters = c.role.mid(6).split(';', Qt::SkipEmptyParts);
                // QDir::System also admits dangling links, which readFolderOnce() lists as files
                // as well.
                widget->addItems(QDir(here).entryList(filters, QDir::Files | QDir::System,
                                                      QDir::Name | QDir::IgnoreCase));
            } else if (c.role.endsWith("dirs")) {
                widget->addItems(folderChain(here));
                widget->addItems(
                    QDir(here).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                         QDir::Name | QDir::IgnoreCase));
            }
            view = widget;
        } else {
            view = new QListView(parent);
            view->setUniformItemSizes(true);
            // Items of both models used below are editable by default, so a double click would
            // otherwise open an editor.
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            if (c.role.startsWith("files:")) {
                // The view is the model's parent and deletes it; the pointers kept in the form are
                // valid only while the window lives.
                auto* model = new QStringListModel(view);
                view->setModel(model);
                form_.files.push_back(
                    {view, model, SuffixSet(c.role.mid(6)), nullptr, c.role.mid(6)});
            } else if (c.role.endsWith("dirs")) {
                auto* model = new QStandardItemModel(view);
                view->setModel(model);
                // Only the exact role "dirs" marks a source list. Any other role ending in "dirs"
                // is filled by showFolder() only when `both` is set.
                form_.dirs.push_back({view, model, c.role == "dirs"});
            }
        }
        colour(view, QPalette::Text, c.fore);
        colour(view, QPalette::Base, c.back);
        return view;
    }

    PlainForm& form_;
    PlainLists lists_;
};

void showDirectory(const PlainForm& form, const PlainForm::DirList& list, const QString& folder,
                   const QStringList& subfolders) {
    const QStringList chain = folderChain(folder);
    QStandardItemModel* model = list.model;
    model->clear();
    for (const QString& name : chain)
        model->appendRow(new QStandardItem(form.openFolder, name));
    for (const QString& name : subfolders)
        model->appendRow(new QStandardItem(form.closedFolder, name));
    // The last row of the chain is the folder itself: "/home/user" takes rows 0 to 2, so row 2
    // becomes current and the subfolders start at row 3. The index is taken after filling because
    // clear() invalidates earlier ones.
    const QModelIndex current = model->index(int(chain.size()) - 1, 0);
    list.view->setCurrentIndex(current);
    list.view->scrollTo(current);
}

// "/dev/disk/by-label" names escape some bytes as \xHH.
QString unescapedLabel(const QString& name) {
    QByteArray out;
    const QByteArray in = name.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Decoding works on bytes because one non-ASCII character may be spread over several
        // escapes, which fromUtf8 joins at the end. For "My\x20Disk" the four escape bytes become
        // one space: i moves on by 3 here and by 1 in the loop. An escape cut short at the end is
        // copied as it stands.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            out += char(in.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            out += in[i];
        }
    }
    return QString::fromUtf8(out);
}

bool isSystemMount(const QString& type, const QString& root) {
    static const QStringList pseudo = {
        "proc",       "sysfs",      "cgroup",   "cgroup2",   "devtmpfs",    "devpts",
        "securityfs", "pstore",     "bpf",      "tracefs",   "debugfs",     "mqueue",
        "hugetlbfs",  "fusectl",    "configfs", "autofs",    "binfmt_misc", "efivarfs",
        "nsfs",       "rpc_pipefs", "ramfs",    "selinuxfs", "overlay"};
    auto within = [&](const char* top) {
        // The added slash keeps "/development" from counting as inside "/dev".
        return root == top || root.startsWith(QString(top) + "/");
    };
    if (pseudo.contains(type) || (type == "squashfs" && within("/snap")))
        return true;
    for (const char* top : {"/proc", "/sys", "/dev", "/boot/efi"})
        if (within(top))
            return true;
    // Removable disks are commonly mounted below /run/media, so "/run/media/user/USB" stays while
    // "/run/user/1000" is left out.
    return within("/run") && !within("/run/media");
}

} // namespace

QStringList readDescription(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

PlainForm buildPlainForm(const QStringList& lines, PlainLists lists, bool splash) {
    // value() gives an empty string for a missing element, so an empty description reaches the
    // throw below, and absent trailing fields simply mean no title, colour, menu or icon.
    const QStringList head = lines.value(0).split('\t');
    if (head.value(0) != "window")
        throw std::runtime_error("not a window description");
    PlainForm form;
    auto* top = new QMainWindow;
    form.window = top;
    top->setWindowFlags(splash ? Qt::SplashScreen | Qt::FramelessWindowHint
                               : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    top->setWindowTitle(head.value(3));
    for (const QString& menu : head.value(5).split('|', Qt::SkipEmptyParts))
        top->menuBar()->addAction(menu);
    const QStringList icons = head.value(6).split('|', Qt::SkipEmptyParts);
    if (!icons.isEmpty()) {
        QIcon icon;
        for (const QString& picture : icons)
            icon.addFile(picture);
        top->setWindowIcon(icon);
    }
    auto* client = new QWidget;
    client->setFixedSize(head.value(1).toInt(), head.value(2).toInt());
    colour(client, QPalette::Window, head.value(4));
    client->setAutoFillBackground(true);
    client->setMouseTracking(true);
    top->setCentralWidget(client);
    if (lists == PlainLists::Views) {
        form.openFolder = top->style()->standardIcon(QStyle::SP_DirOpenIcon);
        form.closedFolder = top->style()->standardIcon(QStyle::SP_DirClosedIcon);
    }
    Builder(form, lists).build(lines, 1, client);
    return form;
}

void showFolder(PlainForm& form, const QString& folder, bool both) {
    std::vector<SuffixSet> sets;
    for (const PlainForm::FileList& list : form.files)
        sets.push_back(list.suffixes);
    // The sets were collected in the order of form.files, so contents.files[k] belongs to
    // form.files[k]. Reading before touching a widget means that a folder that cannot be read
    // throws with the form still unchanged.
    FolderContents contents = readFolderOnce(QFile::encodeName(folder), sets);
    for (const PlainForm::DirList& list : form.dirs)
        if (list.source || both)
            showDirectory(form, list, folder, contents.subfolders);
    for (std::size_t k = 0; k < form.files.size(); ++k) {
        PlainForm::FileList& list = form.files[k];
        list.model->setStringList(std::move(contents.files[k]));
        if (list.count)
            list.count->setText(QString::number(list.model->rowCount()));
    }
    const QString text = folder == "/" ? "//" : folder + "/";
    for (QLineEdit* edit : form.dirTexts)
        edit->setText(text);
    if (both)
        for (QLineEdit* edit : form.destTexts)
            edit->setText(text);
}

void fillDrives(PlainForm& form) {
    // Labels by device, from one reading of the label links.
    std::map<QString, QString> labels;
    const QDir byLabel("/dev/disk/by-label");
    // The links lead to device nodes, which QDir lists only with QDir::System. Keying by the
    // resolved target lets the mount table's device find its label whatever path named it.
    for (const QFileInfo& link : byLabel.entryInfoList(QDir::System | QDir::Files))
        labels[link.canonicalFilePath()] = unescapedLabel(link.fileName());
    // The root is entered in advance, so it stays first and is offered even when the mount table
    // cannot be opened; its own entry later replaces this text, adding a label if it has one.
    QStringList texts{"/"};
    if (FILE* table = ::setmntent("/proc/self/mounts", "r")) {
        while (const mntent* m = ::getmntent(table)) {
            const QString root = QFile::decodeName(m->mnt_dir);
            const QString type = QString::fromLatin1(m->mnt_type);
            // The root is exempt from the filter, since its type may be one of those left out,
            // such as "overlay" in a container.
            if (root != "/" && isSystemMount(type, root))
                continue;
            char device[PATH_MAX];
            // A mount source that does not resolve to a path, as is usual for "tmpfs", gets no
            // label and shows its mount point alone. A labelled one reads like "/media/usb
            // [BACKUP]".
            const QString label =
                ::realpath(m->mnt_fsname, device) ? labels[QFile::decodeName(device)] : QString();
            const QString text = label.isEmpty() ? root : root + " [" + label + "]";
            if (root == "/")
                texts.front() = text;
            else
                texts << text;
        }
        ::endmntent(table);
    }
    for (QComboBox* combo : form.drives) {
        // Clearing first lets a repeated call replace the drives instead of appending them again.
        combo->clear();
        combo->addItems(texts);
    }
}

} // namespace lumiver::bench

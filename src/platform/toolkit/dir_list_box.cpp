// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/dir_list_box.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "platform/system/command_line.h"
#include "platform/system/directory_reader.h"
#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/toolkit/drive_list_box.h"
#include "platform/toolkit/folder_reading.h"
#include "platform/toolkit/indent_delegate.h"
#include "platform/toolkit/known_volumes.h"
#include "platform/toolkit/list_row_model.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/long_work.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/services.h"
#include "platform/toolkit/undo.h"
#include "platform/toolkit/window.h"

namespace lumiver {

namespace {

// The application never changes its own current directory, so a drive's
// current directory is that one when it lies on the drive, else its root.
QString driveCurrentDirectory(const QString& root) {
    const QString cwd = normalizeDirectory(currentDirectory());
    return normalizeDirectory(volumeOf(cwd).root) == root ? cwd : root;
}

// A message once the window's load is over, not inside it: a message box
// there would run events in the middle of building the window.
void tellAfterLoad(const QString& text) {
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text] { dispatch([text] { services().messageBox(text); }); });
}

// The first list made says, once, when the folder the program was started in
// cannot be read, so the user knows why the lists show little or nothing.
// `listed` is the start folder when it has just been listed: then only the
// working folder's name is asked for (no folder is opened, nothing blocks).
void tellOnceWhenTheStartFolderIsUnreadable(const QString& startFolder, const QString& listed) {
    static bool told = false;
    if (told)
        return;
    told = true;
    const QString problem = !listed.isEmpty()
                                ? workingFolderProblem(listed)
                                : runLongWork({"Reading the folder " + isolatedName(startFolder),
                                               LongWork::Unit::None, startFolder},
                                              [](Progress&) { return workingFolderProblem(); });
    if (!problem.isEmpty())
        tellAfterLoad(problem);
}

} // namespace

DirListBox::DirListBox(Container& parent) : Control(parent, new ListView) {
    model_ = new ListRowModel(view(), true);
    view()->setModel(model_);
    view()->setItemDelegate(new IndentDelegate(view()));
    view()->openOnEnter = true;
    view()->onOpen = [this](int row) { dispatch([this, row] { open(row); }); };
    adopt(view()->viewport());
    // The list starts in the program's folder, taken and read when the
    // window loads, not while it is being built.
    window().whenLoading([this] {
        path_ = normalizeDirectory(currentDirectory());
        // A folder named to start in that did not answer.
        if (const QString notice = takeStartNotice(); !notice.isEmpty())
            tellAfterLoad(notice);
        try {
            // Where the chain starts: the load's one reading of the drives.
            readVolumes();
            refresh();
            tellOnceWhenTheStartFolderIsUnreadable(path_, folder_.known ? path_ : QString());
        } catch (const Cancelled&) {
            // The folder did not answer and the user stopped waiting: the
            // window opens on it, with no subfolders shown.
            folder_ = {};
            show(path_, {});
            tellStartFolderDidNotAnswer(path_);
        }
    });
}

DirListBox::DirListBox(Container& parent, DriveListBox& drive) : DirListBox(parent) {
    drive_ = &drive;
}

void DirListBox::refresh() {
    const QString here = path_;
    try {
        Subfolders read = readSubfoldersWaiting(here);
        keepForUndo();
        folder_ = read.folder;
        show(here, std::move(read.names));
    } catch (const Error&) {
        keepForUndo();
        folder_ = {};
        show(here, {});
    }
}

void DirListBox::keepForUndo() {
    if (!undo::wanted(this))
        return;
    undo::keep(this, [this, rows = model_->rows(), rowPaths = rowPaths_, path = path_,
                      folder = folder_, current = view()->currentIndex().row(),
                      scrolled = view()->verticalScrollBar()->value()] {
        model_->setRows(rows);
        rowPaths_ = rowPaths;
        path_ = path;
        folder_ = folder;
        view()->setCurrentIndex(model_->index(current));
        view()->verticalScrollBar()->setValue(scrolled);
    });
}

ListView* DirListBox::view() const { return static_cast<ListView*>(widget()); }

void DirListBox::setDrive(const Volume& drive) {
    // A fixed mount point stays behind, empty, when its volume is gone: the
    // table read now says whether the volume is still there, and serves the
    // whole move. The drive's root, read to see that it can be, serves when
    // it is the folder moved to.
    const SharedVolumeReading oneTable;
    const SharedFolderReading oneReading;
    const std::vector<Volume>& now = readVolumes();
    const auto mounted =
        std::find_if(now.begin(), now.end(), [&](const Volume& v) { return v.root == drive.root; });
    if (drive.root.isEmpty() || mounted == now.end() || !mounted->ready)
        throw Error("The drive '" + isolatedName(drive.text()).toStdString() + "' is not ready");
    const QString root = normalizeDirectory(drive.root);
    const QString target = driveCurrentDirectory(root);
    // The drive's root must be listable for the drive to count as ready;
    // moving there lists it anyway.
    if (target != root)
        readSubfoldersWaiting(root);
    moveTo(target, drive.text());
}

void DirListBox::openFolder(const QString& path) { moveTo(normalizeDirectory(path), path); }

// The drives as last read say by its path which volume a folder lies on.
// When the device of the folder just read at `target` says otherwise (a
// volume mounted or gone since), the drives are read again.
void DirListBox::checkDrivesAgainst(const QString& target, const FolderId& read) const {
    const bool otherByPath = volumeOf(target).root != volumeOf(path_).root;
    const bool otherDevice = read.device != folder_.device;
    if (folder_.known && read.known && otherByPath != otherDevice)
        readVolumes();
}

void DirListBox::moveTo(const QString& target, const QString& asked) {
    if (target.isEmpty() || !isAbsolutePath(target))
        throw Error("Path not found: '" + isolatedName(asked).toStdString() + "'");
    // One reading of the folder serves this list and then the lists that
    // its Change points at the folder.
    const SharedFolderReading oneReading;
    Subfolders read = readSubfoldersWaiting(target);
    const bool changed = target != path_;
    if (changed)
        checkDrivesAgainst(target, read.folder);
    keepForUndo();
    folder_ = read.folder;
    show(target, std::move(read.names));
    // The drive list names the volume the list is on before anyone hears of
    // the move.
    if (drive_ && drive_->volume().root != volumeOf(target).root)
        drive_->showDriveOf(target);
    if (changed)
        dispatch(Change);
}

void DirListBox::show(const QString& path, std::vector<QString> subfolders) {
    path_ = path;
    std::vector<ListRow> rows;
    // Made anew, not cleared: a long list's storage goes with it.
    std::vector<QString> rowPaths;
    // The chain starts at the root of the drive the folder lies on, shown by
    // its own name: the drive list above names its whole path.
    const QString root = normalizeDirectory(volumeOf(path).root);
    rows.push_back(
        {isRootDirectory(root) ? root : root.mid(root.lastIndexOf(kSeparator) + 1), 0, true});
    rowPaths.push_back(root);
    QString walked = root;
    const QStringList parts = path.mid(root.size()).split(kSeparator, Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        walked = joinPath(walked, parts[i]);
        rows.push_back({parts[i], i + 1, true});
        rowPaths.push_back(walked);
    }
    const int current = int(rows.size()) - 1;
    const int depth = int(parts.size()) + 1;
    rows.reserve(rows.size() + subfolders.size());
    rowPaths.reserve(rows.capacity());
    for (QString& name : subfolders) {
        rowPaths.push_back(joinPath(path, name));
        rows.push_back({std::move(name), depth, false});
    }
    rowPaths_ = std::move(rowPaths);
    model_->setRows(std::move(rows));
    const QModelIndex index = model_->index(current);
    view()->setCurrentIndex(index);
    view()->scrollTo(index);
}

void DirListBox::open(int row) {
    if (row < 0 || row >= int(rowPaths_.size()))
        return;
    const QString path = rowPaths_[size_t(row)];
    try {
        moveTo(normalizeDirectory(path), path);
    } catch (const Error& e) {
        // The old list could not open it either; the user is told why and
        // the list stays on the folder it shows.
        services().messageBox(QString::fromStdString(e.what()));
    }
}

void DirListBox::setColors(const QColor& back, const QColor& fore) {
    setPaletteColors(view(), {{QPalette::Base, back}, {QPalette::Text, fore}});
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe_form.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextStream>
#include <stdexcept>

#include "form_description.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver::bench {

namespace {

// Turns a live window into a text file: a first line for the window itself, then a line for each
// control it finds, in the order of the parent's children. A control of no known class is taken as
// a container, and its children follow between "begin" and "end" with positions relative to it.
// describeWindow writes the first line and starts the recursion; the stream and the picture
// counter are passed down by reference. Colours are written with their alpha, as #AARRGGBB.
QString colorName(const QColor& c) { return c.name(QColor::HexArgb); }

// Qt answers -1 for the point size of a font that was set in pixels, which is how the two cases
// are told apart: 9 points gives 9, 13 pixels gives -13.
void fontInto(ControlLine& c, const QFont& f) {
    c.family = f.family();
    // A size in pixels is written as its negative.
    c.pointSize = f.pointSizeF() > 0 ? f.pointSizeF() : -f.pixelSize();
    c.bold = f.bold();
    c.italic = f.italic();
}

QString roleOf(const QWidget* w, const Form1* form) {
    if (!form)
        return "-";
    for (const KindGroup& kind : kKinds) {
        // Widgets are matched by address, through the member pointers in kKinds. A count takes the
        // pattern of its kind's list, so a reader can pair the two.
        if ((form->*kind.list).widget() == w)
            return "files:" + (form->*kind.list).pattern();
        if ((form->*kind.count).widget() == w)
            return "count:" + (form->*kind.list).pattern();
    }
    if (form->Dir1.widget() == w)
        return "dirs";
    if (form->Dir2.widget() == w)
        return "dest-dirs";
    if (form->Text4.widget() == w)
        return "dirtext";
    if (form->Text1.widget() == w)
        return "dest-dirtext";
    // Both drive boxes get the same role, so the role alone does not tell them apart.
    if (form->Drive1.widget() == w || form->Drive2.widget() == w)
        return "drives";
    return "-";
}

// QImage's comparison is false when the formats differ, even for equal pixels, so both sides are
// brought to one format first.
QImage comparable(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The program's own picture that a control shows, as read or as a stretched
// label scales it (the same scaling as Qt's and the image control's); empty
// when none is.
QString resourceShowing(const QPixmap& shown) {
    const QImage want = comparable(shown.toImage());
    QDirIterator it(":/assets", QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QImage read(path);
        // An asset that Qt cannot read as an image is passed over.
        if (read.isNull())
            continue;
        if (comparable(read) == want)
            return path;
        // The match must be exact to the pixel, and scaling rounds differently in different
        // formats, so the format is chosen before scaling and not after.
        const QImage laidOut = read.convertToFormat(
            read.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // An equal size was already settled by the direct comparison. Otherwise the asset is
        // stretched without regard to its proportions: one of 32 x 32 shown at 64 x 48 is scaled
        // to just that.
        if (laidOut.size() != want.size() &&
            comparable(laidOut.scaled(want.size(), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation)) == want)
            return path;
    }
    return {};
}

void describe(const QWidget* parent, const Form1* form, const QString& dir, QTextStream& out,
              int& images) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Leaves out layouts and other children that are not widgets, and windows of their own
        // such as dialogs.
        if (!w || w->isWindow())
            continue;
        ControlLine c;
        c.x = w->x();
        c.y = w->y();
        c.w = w->width();
        c.h = w->height();
        // isHidden asks about the control itself. isVisible would also be false for every control
        // whose parent is not on show.
        c.visible = !w->isHidden();
        fontInto(c, w->font());
        c.autoFill = w->autoFillBackground();
        c.role = roleOf(w, form);
        const QPalette& p = w->palette();
        bool container = false;
        // The known classes come first because whatever is left is treated as a container. The
        // inner widgets of a list or combo box, such as its viewport, are therefore never
        // described.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            c.fore = colorName(p.color(QPalette::WindowText));
            c.back = colorName(p.color(QPalette::Window));
            if (!label->pixmap().isNull()) {
                c.kind = "image";
                c.text = resourceShowing(label->pixmap());
                if (c.text.isEmpty()) {
                    // Here dir is already the folder and the window's name joined, giving
                    // "form-image0.png" for the first. The shared counter keeps numbers unique
                    // across nested containers.
                    c.text = dir + "-image" + QString::number(images++) + ".png";
                    label->pixmap().save(c.text);
                }
                // For a picture this field says whether it is stretched to the label, not how it
                // is aligned.
                c.align = label->hasScaledContents() ? 1 : 0;
            } else {
                c.kind = "label";
                c.text = label->text();
                // The wrap flag sits above Qt's alignment bits: left and vertically centred is
                // 0x81, and 0x10081 when the text wraps.
                c.align = int(label->alignment()) | (label->wordWrap() ? 0x10000 : 0);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            c.kind = "edit";
            c.text = edit->text();
            c.fore = colorName(p.color(QPalette::Text));
            c.back = colorName(p.color(QPalette::Base));
        } else if (qobject_cast<QListView*>(w)) {
            c.kind = "list";
            c.fore = colorName(p.color(QPalette::Text));
            c.back = colorName(p.color(QPalette::Base));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            c.kind = "combo";
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            c.text = items.join('|');
            c.fore = colorName(p.color(QPalette::Text));
            c.back = colorName(p.color(QPalette::Base));
        } else {
            c.kind = "box";
            c.back = colorName(p.color(QPalette::Window));
            container = true;
        }
        out << c.toLine() << '\n';
        if (container) {
            out << "begin\n";
            describe(w, form, dir, out, images);
            out << "end\n";
        }
    }
}

} // namespace

void describeWindow(const Window& window, const Form1* form, const QString& dir,
                    const QString& name) {
    QFile file(dir + "/" + name + ".txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    QTextStream out(&file);
    QWidget* surface = window.surface();
    // The cast is unchecked: the window's top level must be a QMainWindow.
    auto* top = static_cast<QMainWindow*>(window.topLevel());
    QStringList menus;
    if (QMenuBar* bar = top->findChild<QMenuBar*>())
        for (QAction* a : bar->actions())
            menus << a->text();
    QStringList icons;
    const QIcon icon = top->windowIcon();
    for (const QSize& size : icon.availableSizes()) {
        // Sizes whose picture matches no asset are dropped, not saved as a control's picture would
        // be.
        const QString path = resourceShowing(icon.pixmap(size));
        if (!path.isEmpty())
            icons << path;
    }
    out << "window\t" << surface->width() << '\t' << surface->height() << '\t' << top->windowTitle()
        << '\t' << colorName(surface->palette().color(QPalette::Window)) << '\t' << menus.join('|')
        << '\t' << icons.join('|') << '\n';
    int images = 0;
    describe(surface, form, dir + "/" + name, out, images);
}

} // namespace lumiver::bench

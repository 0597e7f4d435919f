// SPDX-License-Identifier: GPL-3.0-or-later
// bench-startup-lumiver [--describe DIR | --until-splash]: Lumiver's own
// start (main.cpp's steps) under the start-up probe: prints when the splash
// has first painted, when the hand-over hides it, and when the main window
// has first painted, then ends. With --describe it also writes the main
// window's controls to DIR/form.txt and the splash's to DIR/splash.txt
// (form_description.h), for the floors with the same controls; with
// --until-splash it ends once the splash has painted.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include "app/compose.h"
#include "first_paint.h"
#include "form_description.h"
#include "platform/application.h"
#include "windows/form1.h"
#include "windows/frm_splash.h"

namespace {

using lumiver::bench::ControlLine;

QString colorName(const QColor& c) { return c.name(QColor::HexArgb); }

void fontInto(ControlLine& c, const QFont& f) {
    c.family = f.family();
    // A size in pixels is written as its negative.
    c.pointSize = f.pointSizeF() > 0 ? f.pointSizeF() : -f.pixelSize();
    c.bold = f.bold();
    c.italic = f.italic();
}

QString roleOf(const QWidget* w, const lumiver::Form1& form) {
    for (const lumiver::FileListBox* list : {&form.Music, &form.Level, &form.Tileset}) {
        if (list->widget() == w)
            return "files:" + list->pattern();
    }
    if (form.Dir1.widget() == w || form.Dir2.widget() == w)
        return "dirs";
    return "-";
}

void describe(const QWidget* parent, const lumiver::Form1& form, const QString& dir,
              QTextStream& out, int& images) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        ControlLine c;
        c.x = w->x();
        c.y = w->y();
        c.w = w->width();
        c.h = w->height();
        c.visible = !w->isHidden();
        fontInto(c, w->font());
        c.autoFill = w->autoFillBackground();
        c.role = roleOf(w, form);
        const QPalette& p = w->palette();
        bool container = false;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            c.fore = colorName(p.color(QPalette::WindowText));
            c.back = colorName(p.color(QPalette::Window));
            c.align = int(label->alignment());
            if (!label->pixmap().isNull()) {
                c.kind = "image";
                c.text = dir + "-image" + QString::number(images++) + ".png";
                label->pixmap().save(c.text);
                c.align = label->hasScaledContents() ? 1 : 0;
            } else {
                c.kind = "label";
                c.text = label->text();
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

// The first line: the window itself (client size, caption, back colour,
// menu commands), then its controls. Pictures are saved beside it, named
// after the file.
void describeWindow(const lumiver::Window& window, const lumiver::Form1& form, const QString& dir,
                    const QString& name) {
    QFile file(dir + "/" + name + ".txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    QWidget* surface = window.surface();
    auto* top = static_cast<QMainWindow*>(window.topLevel());
    QStringList menus;
    if (QMenuBar* bar = top->findChild<QMenuBar*>())
        for (QAction* a : bar->actions())
            menus << a->text();
    out << "window\t" << surface->width() << '\t' << surface->height() << '\t' << top->windowTitle()
        << '\t' << colorName(surface->palette().color(QPalette::Window)) << '\t' << menus.join('|')
        << '\n';
    int images = 0;
    describe(surface, form, dir + "/" + name, out, images);
}

} // namespace

int main(int argc, char** argv) {
    QString describeInto;
    if (argc > 2 && std::strcmp(argv[1], "--describe") == 0)
        describeInto = QString::fromLocal8Bit(argv[2]);
    const bool untilSplash = argc > 1 && std::strcmp(argv[1], "--until-splash") == 0;
    using lumiver::bench::PaintProbe;
    lumiver::Application::prepare();
    PaintProbe app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    auto splash = []() -> QWidget* {
        lumiver::frmSplash* s = lumiver::frmSplash::existing();
        return s ? s->topLevel() : nullptr;
    };
    auto mainWindow = []() -> QWidget* {
        lumiver::Form1* f = lumiver::Form1::existing();
        return f ? f->topLevel() : nullptr;
    };
    app.reportHideOf(splash, "handover_start");
    if (untilSplash)
        app.watch({{splash, "splash", &PaintProbe::finish}});
    else
        app.watch({{splash, "splash", {}},
                   {mainWindow, "main", [describeInto] {
                        if (!describeInto.isEmpty()) {
                            const lumiver::Form1& form = *lumiver::Form1::existing();
                            describeWindow(form, form, describeInto, "form");
                            describeWindow(*lumiver::frmSplash::existing(), form, describeInto,
                                           "splash");
                        }
                        PaintProbe::finish();
                    }}});
    lumiver::frmSplash::get().setVisible(true);
    if (lumiver::Application::hasEnded())
        return 0;
    return app.exec();
}

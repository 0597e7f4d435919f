// SPDX-License-Identifier: GPL-3.0-or-later
// bench-handover-floor DESCRIPTION [DELAY_MS]: the least a plain Qt program
// does for the hand-over, done the obvious way. It shows one empty window
// the size of the splash, waits as the splash does, then hides it and
// creates and shows a window with the same controls as Lumiver's main window
// (standard Qt widgets of the same kinds, texts, fonts, colours and sizes,
// read from DESCRIPTION, see form_description.h), fills its three file lists
// by reading the working folder with QDir and name filters, fills the
// directory lists, and paints. Prints the same clock readings as
// bench-startup-lumiver.
// bench-handover-floor --splash DESCRIPTION: the same for the splash: shows
// a borderless window with the splash's controls, read from DESCRIPTION, and
// ends once it has painted.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextStream>
#include <cstdlib>
#include <cstring>

#include "first_paint.h"
#include "form_description.h"

namespace {

using lumiver::bench::ControlLine;

constexpr int kSplashWidth = 492, kSplashHeight = 283;

void colour(QWidget* w, QPalette::ColorRole role, const QString& name) {
    if (name.isEmpty())
        return;
    QPalette p = w->palette();
    p.setColor(role, QColor(name));
    w->setPalette(p);
}

QStringList folderChain(const QString& path) {
    QStringList out{"/"};
    for (const QString& part : path.split('/', Qt::SkipEmptyParts))
        out << part;
    return out;
}

// Builds the controls of lines[at..] into `parent` up to the matching "end".
std::size_t build(const QStringList& lines, std::size_t at, QWidget* parent) {
    const QString here = QDir::currentPath();
    QWidget* last = nullptr;
    for (; at < std::size_t(lines.size()); ++at) {
        const QString& line = lines[qsizetype(at)];
        if (line == "end")
            return at;
        if (line == "begin") {
            at = build(lines, at + 1, last);
            continue;
        }
        const ControlLine c = ControlLine::fromLine(line);
        QWidget* w = nullptr;
        if (c.kind == "label") {
            auto* label = new QLabel(c.text, parent);
            label->setAlignment(Qt::Alignment(c.align & 0xffff));
            label->setWordWrap(c.align & 0x10000);
            colour(label, QPalette::WindowText, c.fore);
            colour(label, QPalette::Window, c.back);
            w = label;
        } else if (c.kind == "image") {
            auto* image = new QLabel(parent);
            image->setPixmap(QPixmap(c.text));
            image->setScaledContents(c.align == 1);
            w = image;
        } else if (c.kind == "edit") {
            w = new QLineEdit(c.text, parent);
            colour(w, QPalette::Text, c.fore);
            colour(w, QPalette::Base, c.back);
        } else if (c.kind == "list") {
            auto* list = new QListWidget(parent);
            colour(list, QPalette::Text, c.fore);
            colour(list, QPalette::Base, c.back);
            if (c.role.startsWith("files:")) {
                const QStringList filters = c.role.mid(6).split(';', Qt::SkipEmptyParts);
                list->addItems(QDir(here).entryList(filters, QDir::Files | QDir::System,
                                                    QDir::Name | QDir::IgnoreCase));
            } else if (c.role == "dirs") {
                list->addItems(folderChain(here));
                list->addItems(
                    QDir(here).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                         QDir::Name | QDir::IgnoreCase));
            }
            w = list;
        } else if (c.kind == "combo") {
            auto* combo = new QComboBox(parent);
            combo->addItems(c.text.split('|'));
            colour(combo, QPalette::Text, c.fore);
            colour(combo, QPalette::Base, c.back);
            w = combo;
        } else {
            w = new QWidget(parent);
            colour(w, QPalette::Window, c.back);
        }
        QFont font(c.family);
        if (c.pointSize > 0)
            font.setPointSizeF(c.pointSize);
        else if (c.pointSize < 0)
            font.setPixelSize(int(-c.pointSize));
        font.setBold(c.bold);
        font.setItalic(c.italic);
        w->setFont(font);
        w->setAutoFillBackground(c.autoFill);
        w->setGeometry(c.x, c.y, c.w, c.h);
        w->setVisible(c.visible);
        last = w;
    }
    return at;
}

QMainWindow* buildWindow(const QStringList& lines, bool splash = false) {
    const QStringList head = lines.value(0).split('\t');
    auto* top = new QMainWindow;
    top->setWindowFlags(splash ? Qt::SplashScreen | Qt::FramelessWindowHint
                               : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    top->setWindowTitle(head.value(3));
    for (const QString& menu : head.value(5).split('|', Qt::SkipEmptyParts))
        top->menuBar()->addAction(menu);
    auto* client = new QWidget;
    client->setFixedSize(head.value(1).toInt(), head.value(2).toInt());
    colour(client, QPalette::Window, head.value(4));
    client->setAutoFillBackground(true);
    top->setCentralWidget(client);
    build(lines, 1, client);
    return top;
}

} // namespace

int main(int argc, char** argv) {
    using lumiver::bench::PaintProbe;
    if (argc < 2)
        return 2;
    const bool splash = std::strcmp(argv[1], "--splash") == 0;
    if (splash && argc < 3)
        return 2;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 2500;
    QStringList lines;
    {
        QFile file(QString::fromLocal8Bit(argv[splash ? 2 : 1]));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    PaintProbe app(argc, argv);
    if (splash) {
        QMainWindow* window = buildWindow(lines, true);
        app.watch({{[&] { return static_cast<QWidget*>(window); }, "splash", &PaintProbe::finish}});
        window->show();
        return app.exec();
    }
    QWidget* first = nullptr;
    QMainWindow* second = nullptr;
    app.reportHideOf([&] { return first; }, "handover_start");
    app.watch({
        {[&] { return first; }, "splash",
         [&] {
             QTimer::singleShot(delayMs, [&] {
                 first->hide();
                 second = buildWindow(lines);
                 second->show();
             });
         }},
        {[&] { return static_cast<QWidget*>(second); }, "main", &PaintProbe::finish},
    });
    first = new QWidget;
    first->setFixedSize(kSplashWidth, kSplashHeight);
    first->show();
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// bench-handover-floor [--splash SPLASH] [--until-splash] [--prebuild] [FORM] [DELAY_MS]:
// what a plain Qt program does for Lumiver's start, done the obvious way.
// It shows a first window, waits as the splash does (2500 ms), hides it and
// shows a window with the same controls as Lumiver's main window (standard
// Qt widgets of the same kinds, texts, fonts, colours, pictures and sizes,
// described in FORM, see form_description.h), filled from the working
// folder, and paints. Prints the same clock readings as
// bench-startup-lumiver.
//   --splash SPLASH  the first window is the splash described in SPLASH, with
//                    its pictures; without it, an empty window of its size
//   --until-splash   ends once the first window has painted
//   --prebuild       the main window is built (model/view lists), polished
//                    and given its native window while the splash waits; the
//                    hand-over reads the mount table once and the folder in
//                    one pass (plain_form.h), fills, centres and shows it.
//                    Without it, the window is built and filled at the
//                    hand-over: QListWidget lists, three QDir readings with
//                    name filters, one for the directory lists.
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "first_paint.h"
#include "plain_form.h"

namespace {

constexpr int kSplashWidth = 498, kSplashHeight = 289;

struct Options {
    QString splash, form;
    bool untilSplash = false, prebuild = false;
    int delayMs = 2500;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--splash" && i + 1 < argc)
            o.splash = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--until-splash")
            o.untilSplash = true;
        else if (a == "--prebuild")
            o.prebuild = true;
        else if (!a.empty() && a[0] != '-' && o.form.isEmpty())
            o.form = QString::fromLocal8Bit(argv[i]);
        else if (!a.empty() && a[0] != '-')
            o.delayMs = std::atoi(argv[i]);
        else
            return false;
    }
    return o.untilSplash || !o.form.isEmpty();
}

void centre(QWidget* window) {
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace

int main(int argc, char** argv) {
    using namespace lumiver::bench;
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: bench-handover-floor [--splash SPLASH] [--until-splash] "
                             "[--prebuild] [FORM] [DELAY_MS]\n");
        return 2;
    }
    try {
        const QStringList splashLines =
            o.splash.isEmpty() ? QStringList() : readDescription(o.splash);
        const QStringList formLines = o.form.isEmpty() ? QStringList() : readDescription(o.form);
        PaintProbe app(argc, argv);
        QWidget* first = nullptr;
        PlainForm main;
        auto handOver = [&] {
            first->hide();
            if (o.prebuild) {
                fillDrives(main);
                showFolder(main, QDir::currentPath(), true);
            } else {
                main = buildPlainForm(formLines, PlainLists::FilledWidgets);
            }
            centre(main.window);
            main.window->show();
        };
        app.reportHideOf([&] { return first; }, "handover_start");
        app.watch({
            {[&] { return first; }, "splash",
             [&] {
                 if (o.untilSplash)
                     PaintProbe::finish();
                 if (o.prebuild)
                     QTimer::singleShot(0, [&] {
                         main = buildPlainForm(formLines, PlainLists::Views);
                         main.window->ensurePolished();
                         main.window->adjustSize();
                         (void)main.window->winId();
                     });
                 QTimer::singleShot(o.delayMs, handOver);
             }},
            {[&] { return static_cast<QWidget*>(main.window); }, "main", &PaintProbe::finish},
        });
        if (o.splash.isEmpty()) {
            first = new QWidget;
            first->setFixedSize(kSplashWidth, kSplashHeight);
        } else {
            first = buildPlainForm(splashLines, PlainLists::Views, true).window;
        }
        first->show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-handover-floor: %s\n", e.what());
        return 2;
    }
}

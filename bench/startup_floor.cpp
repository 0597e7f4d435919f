// SPDX-License-Identifier: GPL-3.0-or-later
// bench-startup-floor [DELAY_MS | --until-splash]: the least a Qt program
// does to start the way Lumiver does. It shows one empty window the size of
// the splash, waits as the splash does, hides it and shows one empty window
// the size of the main window. Prints the same clock readings as
// bench-startup-lumiver; with --until-splash it ends once the first window
// has painted.
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "first_paint.h"

namespace {

// Client sizes in logical pixels: the splash, then the main window.
constexpr int kSplashWidth = 498, kSplashHeight = 289;
constexpr int kMainWidth = 441, kMainHeight = 297;

} // namespace

int main(int argc, char** argv) {
    using lumiver::bench::PaintProbe;
    const bool untilSplash = argc > 1 && std::strcmp(argv[1], "--until-splash") == 0;
    const int delayMs = argc > 1 && !untilSplash ? std::atoi(argv[1]) : 2500;
    PaintProbe app(argc, argv);
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    app.reportHideOf([&] { return first; }, "handover_start");
    app.watch({
        {[&] { return first; }, "splash",
         [&] {
             if (untilSplash)
                 PaintProbe::finish();
             QTimer::singleShot(delayMs, [&] {
                 first->hide();
                 second = new QWidget;
                 second->setFixedSize(kMainWidth, kMainHeight);
                 second->show();
             });
         }},
        {[&] { return second; }, "main", &PaintProbe::finish},
    });
    first = new QWidget;
    first->setFixedSize(kSplashWidth, kSplashHeight);
    first->show();
    return app.exec();
}

// bench-startup-lumiver: Lumiver's own start (main.cpp's steps) under the
// start-up probe: prints when the splash has first painted, when the
// hand-over hides it, and when the main window has first painted, then ends.
#include <cstdio>

#include "app/compose.h"
#include "first_paint.h"
#include "platform/application.h"

#if __has_include("windows/frm_splash.h")
#include "windows/form1.h"
#include "windows/frm_splash.h"
#define LUMIVER_BENCH_HAVE_SPLASH 1
#endif

int main(int argc, char** argv) {
#ifndef LUMIVER_BENCH_HAVE_SPLASH
    (void)argc;
    (void)argv;
    std::puts("not_built 1");
    return 0;
#else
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
    app.watch({{splash, "splash", {}}, {mainWindow, "main", &PaintProbe::finish}});
    lumiver::frmSplash::get().setVisible(true);
    if (lumiver::Application::hasEnded())
        return 0;
    return app.exec();
#endif
}

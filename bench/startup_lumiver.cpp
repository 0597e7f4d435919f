// SPDX-License-Identifier: GPL-3.0-or-later
// bench-startup-lumiver [--describe DIR | --until-splash]: Lumiver's own
// start (main.cpp's steps) under the start-up probe: prints when the splash
// has first painted, when the hand-over hides it, and when the main window
// has first painted, then ends. With --describe it also writes the splash's
// controls to DIR/splash.txt once it has painted, its pictures in place, and
// the main window's to DIR/form.txt once that has (describe_form.h), for the
// floors with the same controls; with --until-splash it ends once the
// splash has painted.
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/compose.h"
#include "describe_form.h"
#include "first_paint.h"
#include "platform/toolkit/application.h"
#include "windows/form1.h"
#include "windows/frm_splash.h"

namespace {

// A description that cannot be written ends the run with nothing printed
// after it, which the driver reports.
void describeOrEnd(const lumiver::Window& window, const lumiver::Form1* form, const QString& dir,
                   const QString& name) {
    try {
        lumiver::bench::describeWindow(window, form, dir, name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-startup-lumiver: %s\n", e.what());
        std::_Exit(2);
    }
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
        app.watch({{splash, "splash",
                    [describeInto] {
                        if (!describeInto.isEmpty())
                            describeOrEnd(*lumiver::frmSplash::existing(), nullptr, describeInto,
                                          "splash");
                    }},
                   {mainWindow, "main", [describeInto] {
                        if (!describeInto.isEmpty()) {
                            const lumiver::Form1& form = *lumiver::Form1::existing();
                            describeOrEnd(form, &form, describeInto, "form");
                        }
                        PaintProbe::finish();
                    }}});
    lumiver::frmSplash::get().setVisible(true);
    if (lumiver::Application::hasEnded())
        return 0;
    return app.exec();
}

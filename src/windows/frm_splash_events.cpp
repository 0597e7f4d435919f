// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frm_splash_events.h"

#include "windows/form1.h"
#include "windows/frm_splash.h"

namespace lumiver {

namespace {

// The tick after which Form1's controls are built while the splash waits:
// the splash has painted and the fonts have loaded by then, and the
// building fits in the pause before the next tick. Form1 is created (its
// Initialize and Load, with their folder readings) only at the hand-over.
constexpr std::int16_t kPrebuildAfter = 5;

} // namespace

void Timer1_Timer(frmSplash& form) {
    if (form.HScroll1.value() < frmSplash::kCountTo) {
        form.HScroll1.setValue(std::int16_t(form.HScroll1.value() + 1));
        if (form.HScroll1.value() == kPrebuildAfter)
            form.Timer1.afterTick([] { Form1::prebuild(); });
        return;
    }
    // The hand-over, and the only place that creates or shows the main
    // window. The timer keeps running, so every later tick repeats it: the
    // splash stays hidden, and a main window unloaded without ending the
    // program comes back.
    form.setVisible(false);
    Form1::get().setVisible(true);
}

void Form_KeyPress(frmSplash& form) { form.unload(); }

void Frame1_Click(frmSplash& form) { form.unload(); }

void wireWindowEvents(frmSplash& form) {
    form.Timer1.Tick = [&form] { Timer1_Timer(form); };
    form.KeyPress = [&form] { Form_KeyPress(form); };
    form.Frame1.Click = [&form] { Frame1_Click(form); };
}

} // namespace lumiver

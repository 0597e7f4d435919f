// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// frmSplash, the window the program opens with: the product's name, edition,
// platform and version over a large picture. Its timer counts a moment in
// the hidden scroll bar and then hands over to Form1; a character key or a
// click on the blue panel closes it instead, which ends the program while
// Form1 does not exist yet.

#include <cstdint>

#include "platform/toolkit/frame.h"
#include "platform/toolkit/image.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/scroll_bar.h"
#include "platform/toolkit/sole_window.h"
#include "platform/toolkit/timer.h"

namespace lumiver {

class frmSplash : public SoleWindow<frmSplash> {
public:
    // Ticks counted before the hand-over; the hand-over comes on the next one.
    static constexpr std::int16_t kCountTo = 45;

    Frame Frame1{*this};
    // The backdrop; everything below is drawn over it.
    Image Image1{Frame1};
    Label lblCompanyProduct{Frame1};
    Label lblProductName{Frame1};
    Label Label2{Frame1};
    Label lblPlatform{Frame1};
    Label lblA{Frame1};
    Image Image2{Frame1};
    Label Label1{Frame1};
    // The counter, never shown.
    ScrollBar HScroll1{Frame1};
    Timer Timer1{*this};

private:
    friend class SoleWindow<frmSplash>;
    frmSplash();
    void layOut();
};

} // namespace lumiver

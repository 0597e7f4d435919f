// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/form1.h"

#include "windows/form1_drop.h"
#include "windows/form1_events.h"
#include "windows/form1_keys.h"

namespace lumiver {

Form1::Form1() {
    // Must come before wireKeys, which reads the labels' captions for the lists' key menus.
    layOut();
    wireWindowEvents(*this);
    wireKeys(*this);
    wireDrop(*this);
}

} // namespace lumiver

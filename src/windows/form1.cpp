// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/form1.h"

#include "windows/form1_events.h"

namespace lumiver {

Form1::Form1() {
    layOut();
    wireWindowEvents(*this);
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/title_bar.h"

namespace lumiver {

// Stub until the window's style drops its buttons and system menu here: the
// window keeps the title bar Qt gives it.
void askForTitleAndBorderOnly(QWidget*) {}

} // namespace lumiver

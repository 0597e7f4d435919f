// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lumiver {

// A frame drawn over the edge of the control that has the keyboard focus, in
// the selection colour of the window, so that the focus shows whatever the
// style draws (some draw nothing for a focused list). It takes no input: the
// pointer reaches the control beneath.
void showFocusFrame(QWidget* control, bool shown);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// The information line and the hover colours of the action labels: every
// control with a mouse-move handler writes its description to Text2, and the
// labels of the Quick Menu and Copy Menu sets light up red under the pointer,
// turning the others of their set black. Nothing is remembered: the labels'
// colours are the whole state, and a move over a control without a handler
// changes nothing. The same words describe each control to screen readers.
void wireFeedback(Form1& form);

} // namespace lumiver

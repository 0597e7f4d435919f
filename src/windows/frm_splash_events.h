// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class frmSplash;

// The splash's handlers.
void Timer1_Timer(frmSplash& form);
void Form_KeyPress(frmSplash& form);
void Frame1_Click(frmSplash& form);

void wireWindowEvents(frmSplash& form);

} // namespace lumiver

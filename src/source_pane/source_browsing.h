// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

void Dir1_Change(Form1& form);
void Dir1_GotFocus(Form1& form);
void Dir1_LostFocus(Form1& form);
void Dir1_KeyDown(Form1& form);
void Dir1_KeyPress(Form1& form);
void Dir1_KeyUp(Form1& form);
void Drive1_Change(Form1& form);

// The handlers set here hold a reference to `form`, so they must not run after it is destroyed.
void wireSourceBrowsing(Form1& form);

} // namespace lumiver

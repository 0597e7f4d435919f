// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// A folder dropped on the window opens in Dir1 as a double-click there
// opens it; a file opens its folder so, and is then selected in the list of
// its kind as a click on it would select it. What cannot be opened is told.
void Form_DragDrop(Form1& form);

void wireDrop(Form1& form);

} // namespace lumiver

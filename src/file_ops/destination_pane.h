// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// The destination pane of the Copy Menu panel: Drive2 picks the drive, Dir2
// the folder, and Text1 holds Dir2's path with a separator appended, the
// folder every copy goes into.
void Dir2_Change(Form1& form);
void Dir2_GotFocus(Form1& form);
void Drive2_Change(Form1& form);

void wireDestinationPane(Form1& form);

} // namespace lumiver

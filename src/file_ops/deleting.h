// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// The delete actions of the Quick Menu panel: each deletes the selected file
// of its kind from the source folder at once, without a question, and brings
// that kind's list, count, name box and size label up to date. A deletion
// that fails says why, and the kind's controls still show what is on disk.
void Label8_Click(Form1& form);  // level
void Label9_Click(Form1& form);  // music
void Label10_Click(Form1& form); // tileset

void wireDeleting(Form1& form);

} // namespace lumiver

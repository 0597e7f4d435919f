// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// The copy actions of the Copy Menu panel: each copies the selected file of
// its kind from the source folder (Text4) into the destination folder
// (Text1) under the same name, and ends with a message. Nothing else in the
// window changes.
void Label18_Click(Form1& form); // music
void Label19_Click(Form1& form); // tileset
void Label20_Click(Form1& form); // level

void wireCopying(Form1& form);

} // namespace lumiver

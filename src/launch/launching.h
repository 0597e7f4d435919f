// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// The Quick Menu's launch actions. None waits for what it starts.
void Label1_Click(Form1& form); // the selected level in the editor, JCS
void Label4_Click(Form1& form); // the selected level in the game, Jazz2
void Label2_Click(Form1& form); // the selected music file in its player
void Label6_Click(Form1& form); // the community's web site
void Label7_Click(Form1& form); // a new e-mail to the author

void wireLaunching(Form1& form);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// The window's own handlers.
void Form_Initialize(Form1& form);
void Form_Load(Form1& form);
void Form_Activate(Form1& form);
void mnuQuickMenu_Click(Form1& form);
void mnuCopyMenu_Click(Form1& form);
void Label3_Click(Form1& form);

void wireWindowEvents(Form1& form);

} // namespace lumiver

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

// Where a window of the given outer extent starts so that it is centred on a
// screen of the given extent (twips): the difference rounded to whole twips,
// halves to even, then halved toward zero. Not clamped.
int centredEdge(double screenExtent, double windowExtent);

void wireWindowEvents(Form1& form);

} // namespace lumiver

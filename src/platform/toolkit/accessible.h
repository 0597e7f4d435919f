// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Makes the controls speak to assistive technologies (screen readers) as
// what they are: a label with a Click handler is a push button whose one
// action clicks it, while a click could reach it; a drop-down list is known
// by the name the program gave it, its entry being its value; a label or an
// image under another control reports that it is not showing. Installed
// once, by the first control made.
void installAccessibleControls();

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lumiver {

// Asks the window manager to draw a title and a border around the top-level
// window and nothing else, and to offer no minimise, maximise, close or
// window menu: window managers that draw those buttons by default take the
// Motif hints, of which Qt writes only the functions. Call once the native
// window exists, before each showing; where the window system has no such
// hints (offscreen, Windows) it does nothing.
void askForTitleAndBorderOnly(QWidget* topLevel);

} // namespace lumiver

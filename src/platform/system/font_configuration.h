// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Reads the system's font configuration, the largest single cost before the
// first window can paint text; from any thread, before Qt asks for a font.
void loadFontConfiguration();

// Whether Qt's list of installed fonts may be made on a thread of its own
// while the interface thread starts: true where it comes from the font
// configuration, false where Qt asks the window system for it.
bool fontListOffThread();

} // namespace lumiver

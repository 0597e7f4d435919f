// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Work the first window waits for, started on threads of its own so that it
// runs while QApplication starts and the first window's controls are built.

// Reading the font configuration is the largest single cost before the first
// window can paint text. It is started before QApplication exists and joined
// before Qt asks for any font, so the two never overlap.
void startFontPrefetch();
void finishFontPrefetch();

// Qt's list of installed fonts, made on first use: started once QApplication
// exists, and waited for where the toolkit first asks for a font, so that
// no font is used before the list is complete. The thread ends with
// QApplication at the latest.
void startFontListPrefetch();
void finishFontListPrefetch();

} // namespace lumiver

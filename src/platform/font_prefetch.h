// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Reading the font configuration is the largest single cost before the first
// window can paint text. It is started on a thread before QApplication exists
// and joined before Qt asks for any font, so the two never overlap.
void startFontPrefetch();
void finishFontPrefetch();

} // namespace lumiver

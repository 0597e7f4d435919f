// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Reads the system's font configuration, the largest single cost before the
// first window can paint text; from any thread, before Qt asks for a font.
void loadFontConfiguration();

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/font_configuration.h"

namespace lumiver {

// Windows has no font configuration to read: Qt's font database asks the
// system for its fonts itself.
void loadFontConfiguration() {}

// Qt's Windows font database enumerates the fonts through GDI on the
// interface thread; made on another it crashes.
bool fontListOffThread() { return false; }

} // namespace lumiver

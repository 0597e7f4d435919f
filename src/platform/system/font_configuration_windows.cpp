// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/font_configuration.h"

namespace lumiver {

// Windows has no font configuration to read: Qt's font database asks the
// system for its fonts itself.
void loadFontConfiguration() {}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/font_configuration.h"

#include <fontconfig/fontconfig.h>

namespace lumiver {

void loadFontConfiguration() { FcInit(); }

bool fontListOffThread() { return true; }

// Debian's font packages install the substitutes; none come with the program.
QList<QByteArray> takeBundledFonts() { return {}; }

} // namespace lumiver

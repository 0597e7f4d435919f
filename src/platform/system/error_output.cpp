// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/error_output.h"

#include <cstdio>

#include "platform/system/file_names.h"

namespace lumiver {

// Sends the line to stderr as UTF-8 and flushes at once, after displayText() has turned control
// characters other than line breaks into escapes.
void sayOnErrorOutput(const QString& line) {
    const QByteArray text = "lumiver: " + displayText(line).toUtf8() + "\n";
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
    std::fflush(stderr);
}

QString shownName(const QByteArray& bytes) { return displayName(decodeName(bytes)); }

} // namespace lumiver

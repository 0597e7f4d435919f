// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/command_arguments.h"

#include <QString>

#include "platform/system/file_names.h"
#include "platform/system/win32.h"

#include <shellapi.h>

namespace lumiver {

// Has the shell's parser split the process's own command line, then encodes each argument; a
// failed split yields an empty list.
QByteArrayList commandArguments(int, char**) {
    QByteArrayList out;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return out;
    for (int i = 1; i < count; ++i)
        out << encodeName(QString::fromWCharArray(wide[i]));
    // The pointers and their strings share one block, so one call frees both.
    LocalFree(wide);
    return out;
}

bool displayMissing() { return false; }

} // namespace lumiver

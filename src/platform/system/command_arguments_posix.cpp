// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/command_arguments.h"

#include <QtGlobal>

namespace lumiver {

QByteArrayList commandArguments(int argc, char** argv) {
    QByteArrayList out;
    for (int i = 1; i < argc; ++i)
        out << QByteArray(argv[i]);
    return out;
}

// Qt's default platforms need a display server; without one, Qt would abort
// with a page of advice. Any other platform (offscreen, vnc, ...) is the
// user's explicit choice and is left to Qt.
bool displayMissing() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty())
        return true;
    for (const QByteArray& entry : chosen.split(';')) {
        const QByteArray name = entry.split(':').front().trimmed();
        if (name != "xcb" && !name.startsWith("wayland"))
            return false;
    }
    return true;
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/running_program.h"

#include <unistd.h>

namespace lumiver::test {

// readlink writes no ending NUL, so the length comes from its result; a failure gives an empty
// array.
QByteArray workingFolderOf(qint64 pid) {
    char buf[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/cwd";
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

} // namespace lumiver::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/wide_paths.h"

#include "platform/system/file_names.h"
#include "platform/system/win32.h"

namespace lumiver::test {

// As the program hands a path to the system, so that the support reaches
// the very entries the program does (long paths, trailing dots and blanks,
// device names alike).
std::wstring widePath(const QByteArray& path) { return lumiver::widePath(decodeName(path)); }

QByteArray narrowPath(const std::wstring& path) {
    QString name = QString::fromStdWString(path);
    if (name.startsWith(u"\\\\?\\UNC\\"))
        name = QStringLiteral("\\\\") + name.mid(8);
    else if (name.startsWith(u"\\\\?\\"))
        name = name.mid(4);
    return encodeName(name);
}

} // namespace lumiver::test

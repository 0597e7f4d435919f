// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/wide_paths.h"

#include "platform/system/file_names.h"

namespace lumiver::test {

std::wstring widePath(const QByteArray& path) {
    QString name = decodeName(path);
    // The long form takes only backslashes and a full path from a drive.
    if (name.size() >= 248 && name.size() > 2 && name[1] == u':') {
        name.replace(u'/', u'\\');
        name.prepend(u"\\\\?\\");
    }
    return name.toStdWString();
}

QByteArray narrowPath(const std::wstring& path) {
    QString name = QString::fromStdWString(path);
    if (name.startsWith(u"\\\\?\\UNC\\"))
        name = QStringLiteral("\\\\") + name.mid(8);
    else if (name.startsWith(u"\\\\?\\"))
        name = name.mid(4);
    return encodeName(name);
}

} // namespace lumiver::test

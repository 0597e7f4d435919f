// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows only: the support's paths are bytes as the program encodes names
// (platform/system/file_names.h); the system takes them in UTF-16, exactly
// as the program decodes them, and in the program's own form
// (platform/system/win32.h): an absolute path always behind the \\?\ prefix.

#include <QByteArray>
#include <QString>
#include <string>

namespace lumiver::test {

std::wstring widePath(const QByteArray& path);
// A UTF-16 name as the support's bytes.
QByteArray narrowPath(const std::wstring& path);

} // namespace lumiver::test

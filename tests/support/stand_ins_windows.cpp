// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/stand_ins.h"

#include "platform/system/win32.h"

#include <QString>
#include <cstdint>
#include <optional>

#include "support/raw_files.h"
#include "support/wide_paths.h"

namespace lumiver::test {

bool writeStandIn(const QByteArray& path, const QByteArray& name, const QByteArray& records,
                  const QByteArray& afterRecord) {
    // The built stand-in (support/stand_in_program_windows.cpp), and after
    // it what this copy stands in for: name, records folder, then the steps,
    // in UTF-16, each field ended by a NUL; then the fields' length and the
    // mark the program looks for.
    const std::optional<std::string> program = fileBytes(LUMIVER_STAND_IN);
    if (!program)
        return false;
    std::wstring fields =
        QString::fromUtf8(name).toStdWString() + L'\0' + widePath(records) + L'\0';
    for (const QByteArray& step : afterRecord.split('\n')) {
        if (!step.trimmed().isEmpty())
            fields += QString::fromUtf8(step.trimmed()).toStdWString() + L'\0';
    }
    std::string copy = *program;
    copy.append(reinterpret_cast<const char*>(fields.data()), fields.size() * sizeof(wchar_t));
    const std::uint32_t length = std::uint32_t(fields.size() * sizeof(wchar_t));
    copy.append(reinterpret_cast<const char*>(&length), sizeof length);
    copy.append("LUMISTND", 8);
    return writeFileBytes(path, copy, 0755).empty();
}

QByteArray programFile(const QByteArray& base) { return base + ".exe"; }

bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode) {
    return writeFileBytes(path, content.toStdString(), mode).empty();
}

QByteArray realPath(const QByteArray& path) {
    const HANDLE h = CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::wstring out(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, out.data(), DWORD(out.size()), 0);
    CloseHandle(h);
    if (n == 0 || n >= out.size())
        return {};
    out.resize(n);
    return narrowPath(out);
}

} // namespace lumiver::test

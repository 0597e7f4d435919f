// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/raw_files.h"

#include "platform/system/win32.h"

#include <QString>
#include <algorithm>

#include "platform/system/file_names.h"
#include "support/wide_paths.h"

namespace lumiver::test {

namespace {

// Does the raw file steps with Windows calls. Byte paths go through widePath() on the way in, and
// names come back as bytes through encodeName() or narrowPath(). Steps that return a string give
// an empty one for success and otherwise a text with the number from GetLastError(), which has to
// be taken before another system call can change it. Files are opened with kShareAll, so a handle
// held here does not stop others from using the file.
std::string lastError(const char* what) {
    return std::string(what) + ": Windows error " + std::to_string(GetLastError());
}

// Writes all of `content` to an open handle; empty when it worked.
std::string writeAll(HANDLE file, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        // WriteFile takes a 32-bit length, so the content goes out in pieces of at most 1 MiB: 2.5
        // MiB is written as 1, 1 and 0.5.
        const DWORD chunk = DWORD(std::min<std::size_t>(content.size() - done, 1 << 20));
        DWORD written = 0;
        // A write that succeeds with no bytes is taken as a failure, or the loop would go round
        // forever.
        if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0)
            return lastError("cannot write");
        done += written;
    }
    return {};
}

// Without the delete share, a file could not be renamed or removed while such a handle is open, as
// it can on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

std::optional<std::string> fileBytes(const QByteArray& path) {
    // A folder cannot be opened with these flags, so it gives nothing, like a missing file.
    const HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string out;
    char buffer[65536];
    DWORD n = 0;
    bool ok = true;
    // Success with 0 bytes is the end of the file; a failed read leaves `ok` false, and the part
    // read so far is then dropped.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &n, nullptr)) && n > 0)
        out.append(buffer, n);
    CloseHandle(file);
    if (!ok)
        return std::nullopt;
    return out;
}

FileBytes readBytes(const QByteArray& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The attributes are looked at before opening, so a folder or a device comes back as not
    // readable without being opened.
    if (!GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return {};
    const std::optional<std::string> bytes = fileBytes(path);
    if (!bytes)
        return {};
    return {true, QByteArray::fromStdString(*bytes)};
}

// Of `mode` only the owner's write bit counts: 0644 leaves the file normal, 0444 makes it
// read-only. That mark is set last, once the content is written and the handle closed, and only if
// both worked.
std::string writeFileBytes(const QByteArray& path, std::string_view content, mode_t mode,
                           bool mustBeNew) {
    const std::wstring wide = widePath(path);
    // A read-only file left by an earlier write is written over as POSIX does
    // for its owner.
    if (!mustBeNew)
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    // CREATE_NEW fails when the name exists; CREATE_ALWAYS empties a file that is there.
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                    mustBeNew ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lastError("cannot create");
    std::string why = writeAll(file, content);
    if (!CloseHandle(file) && why.empty())
        why = lastError("cannot close");
    // The one mode bit Windows keeps: no write permission is read-only.
    if (why.empty() && !(mode & 0200) && !SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY))
        why = lastError("cannot set the mode");
    return why;
}

std::string appendFileBytes(const QByteArray& path, std::string_view content) {
    // With the right to append but not to write elsewhere, the bytes land at the end without
    // moving the file pointer; OPEN_EXISTING makes a missing file an error.
    const HANDLE file = CreateFileW(widePath(path).c_str(), FILE_APPEND_DATA, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lastError("cannot open");
    std::string why = writeAll(file, content);
    if (!CloseHandle(file) && why.empty())
        why = lastError("cannot close");
    return why;
}

bool makeFolder(const QByteArray& path) {
    return CreateDirectoryW(widePath(path).c_str(), nullptr);
}

bool entryExists(const QByteArray& path) {
    // Attributes are those of the entry itself, a link not followed.
    return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool removeEntry(const QByteArray& path) {
    const std::wstring wide = widePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // DeleteFileW removes no folders, and RemoveDirectoryW only empty ones. A link to a folder has
    // the directory attribute too, and RemoveDirectoryW takes away the link, not its target. When
    // the attributes cannot be read, DeleteFileW is left to fail.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RemoveDirectoryW(wide.c_str());
    return DeleteFileW(wide.c_str());
}

bool renameEntry(const QByteArray& from, const QByteArray& to) {
    // Without this flag the move would fail when a file named `to` exists.
    return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string makeLink(const QByteArray& target, const QByteArray& path) {
    const std::wstring to = widePath(target);
    const DWORD attributes = GetFileAttributesW(to.c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Windows keeps links to files and links to folders apart, so the kind is chosen by what the
    // target is now. A target that does not exist yet gets a file link.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (CreateSymbolicLinkW(widePath(path).c_str(), to.c_str(), flags))
        return {};
    return lastError("cannot link");
}

bool changeWorkingFolder(const QByteArray& path) {
    return SetCurrentDirectoryW(widePath(path).c_str());
}

QByteArray workingFolder() {
    // Asked with no buffer, the call returns the length with the closing NUL; asked with one, the
    // length without it. For `C:\tmp` that is 7, then 6.
    std::wstring buf(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD n = GetCurrentDirectoryW(DWORD(buf.size()), buf.data());
    // 0 is a failure; a value not below the buffer's size means the path no longer fits, as when
    // the working folder changed between the two calls.
    if (n == 0 || n >= buf.size())
        return {};
    buf.resize(n);
    return narrowPath(buf);
}

qint64 modifiedNs(const QByteArray& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data))
        return -1;
    // 100-nanosecond ticks since 1601.
    const quint64 ticks =
        (quint64(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return qint64(ticks) * 100;
}

std::set<std::string> allEntries(const QByteArray& folder) {
    std::set<std::string> out;
    WIN32_FIND_DATAW found{};
    // The basic level leaves out the short 8.3 names, which are not used here.
    const HANDLE find = FindFirstFileExW(widePath(folder + "/*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    // The opening call has already filled in the first entry, so it is handled before the next is
    // asked for.
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != "." && name != "..")
            out.insert(encodeName(name).toStdString());
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return out;
}

bool underWine() {
    // Wine's ntdll exports this function and Windows' own does not. The library is loaded in every
    // Windows process, so its handle is there without loading it.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

} // namespace lumiver::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_services.h"

#include "platform/system/error.h"
#include "platform/system/failed_step.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/nt_files.h"
#include "platform/system/progress.h"
#include "platform/system/recycle_bin.h"
#include "platform/system/win32.h"

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

namespace lumiver::fileservices {

namespace {

using nt::Disposition;

// NtCreateFile's options, named as the kernel's headers name them.
constexpr ULONG kNonDirectoryFile = 0x00000040;
constexpr ULONG kSequentialOnly = 0x00000004;
constexpr ULONG kDeleteOnClose = 0x00001000;
constexpr ULONG kOpenReparsePoint = 0x00200000;

// Linux's ESTALE, which mingw's errno.h lacks: a file or folder that is not
// the one selected fails with the code the POSIX twin gives.
constexpr int kStale = 116;

// A failure the system reported.
[[noreturn]] void failSystem(DWORD error) { fail(errnoOf(error), reasonOf(error)); }

[[noreturn]] void failChanged() {
    throw Failure{kStale, "It is not the file that was selected", FileFailure::FileChanged,
                  FileSide::Source};
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Every run of separators as one backslash, but for the two that begin a
// network path ("\\server\share") or a "\\?\" path.
std::wstring collapsed(const std::wstring& path) {
    std::wstring out;
    out.reserve(path.size());
    std::size_t i = 0;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        out = L"\\\\";
        i = 2;
        while (i < path.size() && isSeparator(path[i]))
            ++i;
    }
    for (; i < path.size(); ++i) {
        if (!isSeparator(path[i]))
            out += path[i];
        else if (out.empty() || out.back() != L'\\')
            out += L'\\';
    }
    return out;
}

// The path as a user reads it inside a sentence: its shown copy, isolated
// so that it cannot reorder the words around it, in quotes.
std::string quoted(const QString& path) {
    return "'" + isolatedName(fromWide(collapsed(path.toStdWString()))).toStdString() + "'";
}

std::string quotedFolder(const std::wstring& folder) {
    return "'" + isolatedName(fromWide(folder)).toStdString() + "'";
}

// The folder a path's last name is in, and that name. A NUL in the path
// would cut it short for the system and name another file: such a path,
// like an empty one, names nothing.
struct SplitPath {
    std::wstring folder;
    std::wstring name;
};

SplitPath split(const QString& path) {
    const std::wstring whole = collapsed(path.toStdWString());
    if (whole.empty() || whole.find(L'\0') != std::wstring::npos)
        failSystem(ERROR_INVALID_NAME);
    const std::size_t slash = whole.rfind(L'\\');
    if (slash == std::wstring::npos) {
        return {L".", whole};
    }
    std::wstring folder = whole.substr(0, slash);
    // The root of a drive, or of the current one, keeps its separator.
    if (folder.empty() || (folder.size() == 2 && folder[1] == L':'))
        folder += L'\\';
    return {folder, whole.substr(slash + 1)};
}

// A folder path as the system takes it exactly and at any length.
std::wstring systemFolder(const std::wstring& folder) { return widePath(fromWide(folder)); }

BY_HANDLE_FILE_INFORMATION informationOf(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info))
        failSystem(::GetLastError());
    return info;
}

FolderId folderIdOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {std::uint64_t(info.dwVolumeSerialNumber),
            (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// From 1601, where Windows counts, to 1970.
constexpr std::int64_t kEpochSeconds = 11'644'473'600;

FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const std::int64_t ticks =
        std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime);
    return {true,
            std::uint64_t(info.dwVolumeSerialNumber),
            (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            std::uint32_t(info.dwFileAttributes &
                          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) |
                1u,
            std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
            ticks / kTicksPerSecond - kEpochSeconds,
            (ticks % kTicksPerSecond) * 100};
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool isFolder(const BY_HANDLE_FILE_INFORMATION& info) {
    return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
}

bool absent(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Opens a name of the folder to look at it: the entry itself (a link as
// the link) or, with `follow`, what it reaches. Invalid when nothing is
// there; any other failure is the caller's.
Handle lookAt(HANDLE folder, const std::wstring& name, bool follow) {
    DWORD code = 0;
    Handle h = nt::openAt(folder, name, FILE_READ_ATTRIBUTES, Disposition::Open,
                          follow ? 0 : kOpenReparsePoint, 0, code);
    if (!h.valid() && !absent(code))
        failSystem(code);
    return h;
}

// Opens a name of the folder to act on it and, when what it was is known,
// makes sure the file opened is still that one; `info` is what it is.
Handle openSelected(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG options,
                    const FileStamp* selected, BY_HANDLE_FILE_INFORMATION& info) {
    DWORD code = 0;
    Handle h = nt::openAt(folder, name, access, Disposition::Open, options, 0, code);
    if (!h.valid()) {
        if (absent(code) && selected && selected->exists)
            failChanged();
        failSystem(code);
    }
    info = informationOf(h.get());
    if (selected && stampOf(info) != *selected)
        failChanged();
    return h;
}

// Opens the folder a name is looked up in and, when its identity is known,
// makes sure it is still that folder. Everything afterwards is done relative
// to the returned handle, so there is no moment at which the path could be
// swapped between the check and the act.
Handle openFolder(const std::wstring& folder, const FolderId& expected, FileSide side) {
    Handle dir(::CreateFileW(systemFolder(folder).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD code = dir.valid() ? 0 : ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (dir.valid() && !::GetFileInformationByHandle(dir.get(), &info))
        code = ::GetLastError();
    else if (dir.valid() && !isFolder(info))
        code = ERROR_DIRECTORY;
    if (code != 0) {
        // A shown folder that went away; a target folder that cannot be
        // opened is the target's own failure.
        if (expected.known && side == FileSide::Source)
            failFolder(errnoOf(code), FileFailure::FolderGone, side, reasonOf(code));
        failFolder(errnoOf(code), kindOf(errnoOf(code)), side,
                   "The folder " + quotedFolder(folder) + " cannot be opened: " + reasonOf(code));
    }
    if (expected.known && folderIdOf(info) != expected)
        failFolder(kStale, FileFailure::FolderChanged, side,
                   "The folder " + quotedFolder(folder) + " is not the one that was shown");
    return dir;
}

// Before each step that changes a file: work the user cancelled changes
// nothing more, even when the window stopped waiting for it long ago.
void stopIfCancelled(Progress* progress) {
    if (progress)
        progress->stopIfCancelled();
}

// The file a copy writes: a hidden temporary in the target folder, marked
// for deletion from the moment it exists, so that whatever ends the copy
// (a failure, Cancel, the program killed, the machine stopped) leaves
// nothing. Only a finished copy loses the mark, and is named through the
// same handle.
class Output {
public:
    explicit Output(HANDLE dir) : dir_(dir) {
        static constexpr wchar_t kAlphabet[] =
            L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device device;
        std::mt19937 random(device());
        std::uniform_int_distribution<int> pick(0, int(std::size(kAlphabet)) - 2);
        const std::wstring stem =
            L".lumiver-copy." + std::to_wstring(::GetCurrentProcessId()) + L".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring name = stem;
            for (int i = 0; i < 6; ++i)
                name += kAlphabet[pick(random)];
            DWORD code = 0;
            file_ = nt::openAt(dir, name, GENERIC_WRITE | DELETE, Disposition::Create,
                               kNonDirectoryFile | kSequentialOnly, FILE_ATTRIBUTE_HIDDEN, code);
            if (file_.valid()) {
                if (const DWORD marked = nt::markForDeletion(file_.get(), true)) {
                    // Not to be left behind all the same.
                    file_.reset();
                    nt::openAt(dir, name, DELETE, Disposition::Open,
                               kNonDirectoryFile | kDeleteOnClose, 0, code);
                    failSystem(marked);
                }
                return;
            }
            if (errnoOf(code) != EEXIST)
                failSystem(code);
        }
        fail(EEXIST, "No free name for a temporary file in the target folder");
    }

    HANDLE get() const { return file_.get(); }

    // Gives the finished file its name, never over an existing entry, and
    // the attributes of the source that carry over (read-only alone).
    void name(const std::wstring& to, DWORD sourceAttributes, Progress* progress) {
        stopIfCancelled(progress);
        if (const DWORD code = nt::markForDeletion(file_.get(), false))
            failSystem(code);
        if (const DWORD code = nt::renameNoReplace(file_.get(), dir_, to)) {
            nt::markForDeletion(file_.get(), true);
            failSystem(code);
        }
        FILE_BASIC_INFO basic{};
        basic.FileAttributes =
            FILE_ATTRIBUTE_ARCHIVE | (sourceAttributes & FILE_ATTRIBUTE_READONLY);
        if (!::SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic)) {
            const DWORD code = ::GetLastError();
            nt::markForDeletion(file_.get(), true);
            failSystem(code);
        }
        file_.reset();
    }

private:
    HANDLE dir_;
    Handle file_;
};

void writeAll(HANDLE out, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(size, 1u << 30));
        if (!::WriteFile(out, data, chunk, &written, nullptr))
            failSystem(::GetLastError());
        if (written == 0)
            failSystem(ERROR_WRITE_FAULT);
        data += written;
        size -= written;
    }
}

// After every chunk: the count for the progress dialog, and the user's
// Cancel, which stops the copy here; the unfinished file goes with the
// Output that holds it.
void chunkDone(std::int64_t copied, Progress* progress) {
    copyChunkDone(copied);
    if (progress) {
        progress->setDone(copied);
        progress->stopIfCancelled();
    }
}

// Copies the whole of the source, to its true end. Returns the bytes copied.
std::int64_t copyContents(HANDLE in, HANDLE out, Progress* progress) {
    std::vector<char> buffer(std::size_t(1) << 20);
    std::int64_t copied = 0;
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(in, buffer.data(), DWORD(buffer.size()), &n, nullptr)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF)
                return copied;
            failSystem(code);
        }
        if (n == 0)
            return copied;
        writeAll(out, buffer.data(), n);
        copied += n;
        chunkDone(copied, progress);
    }
}

// A source written to while it was read gives a copy of no moment in time.
void requireUnchanged(HANDLE in, const BY_HANDLE_FILE_INFORMATION& before, std::int64_t copied) {
    const BY_HANDLE_FILE_INFORMATION after = informationOf(in);
    const FileStamp then = stampOf(before);
    const FileStamp now = stampOf(after);
    if (now.size != then.size || now.modifiedSeconds != then.modifiedSeconds ||
        now.modifiedNanoseconds != then.modifiedNanoseconds || copied != then.size)
        fail(EAGAIN, "The source changed while it was copied");
}

void copyPaths(const QString& source, const QString& target, const FolderId& sourceFolder,
               const FolderId& targetFolder, const FileIdentity& identity, Progress* progress) {
    const SplitPath from = split(source);
    const SplitPath to = split(target);
    if (from.name.empty())
        fail(EISDIR, "The source names a folder, not a file");
    if (to.name.empty())
        fail(EISDIR, "The target names a folder, not a file");

    const Handle fromDir = openFolder(from.folder, sourceFolder, FileSide::Source);
    // Links followed, as a user's copy of a link copies what it reaches.
    // What was opened is what is copied: it must be the file selected.
    BY_HANDLE_FILE_INFORMATION st{};
    const Handle in = openSelected(fromDir.get(), from.name, FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                   kSequentialOnly, identity.known ? &identity.file : nullptr, st);
    if (isFolder(st))
        fail(EISDIR, "The source is a folder, not a file");
    if (::GetFileType(in.get()) != FILE_TYPE_DISK)
        fail(EINVAL, "The source is not a regular file");

    const Handle dir = openFolder(to.folder, targetFolder, FileSide::Target);
    if (const Handle existing = lookAt(dir.get(), to.name, true);
        existing.valid() && sameFile(informationOf(existing.get()), st))
        fail(EEXIST, "Source and target are the same file");
    if (lookAt(dir.get(), to.name, false).valid())
        failSystem(ERROR_FILE_EXISTS);

    Output out(dir.get());
    if (progress)
        progress->setTotal(stampOf(st).size);
    const std::int64_t length = copyContents(in.get(), out.get(), progress);
    requireUnchanged(in.get(), st, length);
    if (!::SetFileTime(out.get(), nullptr, &st.ftLastAccessTime, &st.ftLastWriteTime))
        failSystem(::GetLastError());
    // No flush to the disk, as Explorer does not: the copy is done once the
    // system holds its data.
    out.name(to.name, st.dwFileAttributes, progress);
}

[[noreturn]] void raise(const std::string& what, const Failure& failure) {
    throw FileError(what + failure.reason, failure.code, failure.kind, failure.side,
                    failure.reason);
}

// Opens the folder of a file to remove and checks the entry against the
// selection; the name is left in `name`.
Handle folderToRemoveFrom(const QString& path, const FolderId& folder, const FileIdentity& identity,
                          std::wstring& name) {
    const SplitPath parts = split(path);
    name = parts.name;
    if (name.empty())
        fail(EISDIR, "It is a folder, not a file");
    Handle dir = openFolder(parts.folder, folder, FileSide::Source);
    const Handle entry = lookAt(dir.get(), name, false);
    const FileStamp now = entry.valid() ? stampOf(informationOf(entry.get())) : FileStamp{};
    if (identity.known && now != identity.entry)
        failChanged();
    if (!entry.valid())
        failSystem(ERROR_FILE_NOT_FOUND);
    if (isFolder(informationOf(entry.get())))
        fail(EISDIR, "It is a folder, not a file");
    return dir;
}

} // namespace

FileDetails fileDetails(const QString& path, const FolderId& folder) {
    const std::string what = "Cannot read the length of " + quoted(path) + ": ";
    try {
        const SplitPath parts = split(path);
        FileDetails details;
        details.identity.known = true;
        Handle opened;
        if (folder.known) {
            opened = openFolder(parts.folder, folder, FileSide::Source);
        } else {
            // Without a known folder, the path as it stands: a folder that
            // cannot be opened holds no file.
            opened =
                Handle(::CreateFileW(systemFolder(parts.folder).c_str(), FILE_TRAVERSE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            if (!opened.valid())
                return details;
        }
        const HANDLE dir = opened.get();
        if (parts.name.empty())
            return details;
        const Handle entry = lookAt(dir, parts.name, false);
        if (!entry.valid())
            return details;
        const BY_HANDLE_FILE_INFORMATION entryInfo = informationOf(entry.get());
        details.identity.entry = stampOf(entryInfo);
        BY_HANDLE_FILE_INFORMATION fileInfo = entryInfo;
        if (entryInfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            const Handle reached = lookAt(dir, parts.name, true);
            if (!reached.valid())
                return details;
            fileInfo = informationOf(reached.get());
        }
        details.identity.file = stampOf(fileInfo);
        details.length = details.identity.file.size;
        return details;
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

TrashResult moveToTrash(const QString& path, const FolderId& folder, const FileIdentity& identity,
                        Progress* progress) {
    const std::string what = "Cannot delete " + quoted(path) + ": ";
    try {
        std::wstring name;
        const Handle dir = folderToRemoveFrom(path, folder, identity, name);
        std::wstring where = nt::pathOf(dir.get());
        if (!where.empty() && where.back() != L'\\')
            where += L'\\';
        const std::wstring full = where + name;
        // What the shell would read as another entry, or cannot reach, is
        // not handed to the Bin.
        if (!shellCanName(where, name))
            return {false, QString("Windows programs cannot open its name or path")};
        stopIfCancelled(progress);
        try {
            return recyclebin::moveToRecycleBin(full);
        } catch (const Error& e) {
            fail(e.code(), e.what());
        }
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

void deleteForGood(const QString& path, const FolderId& folder, const FileIdentity& identity,
                   Progress* progress) {
    const std::string what = "Cannot delete " + quoted(path) + ": ";
    try {
        const SplitPath parts = split(path);
        if (parts.name.empty())
            fail(EISDIR, "It is a folder, not a file");
        const Handle dir = openFolder(parts.folder, folder, FileSide::Source);
        // The very entry compared is the one removed: through its handle.
        BY_HANDLE_FILE_INFORMATION info{};
        const Handle entry =
            openSelected(dir.get(), parts.name, DELETE | FILE_READ_ATTRIBUTES, kOpenReparsePoint,
                         identity.known ? &identity.entry : nullptr, info);
        if (isFolder(info))
            fail(EISDIR, "It is a folder, not a file");
        stopIfCancelled(progress);
        if (const DWORD marked = nt::markForDeletion(entry.get(), true))
            failSystem(marked);
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

void copyFile(const QString& source, const QString& target, const FolderId& sourceFolder,
              const FolderId& targetFolder, const FileIdentity& identity, Progress* progress) {
    const std::string what = "Cannot copy " + quoted(source) + " to " + quoted(target) + ": ";
    try {
        copyPaths(source, target, sourceFolder, targetFolder, identity, progress);
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

// Weak: tools and tests put a version of their own in its place.
__attribute__((weak)) void copyChunkDone(std::int64_t) {}

} // namespace lumiver::fileservices

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/win32.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cwctype>

namespace lumiver {

namespace {

// Carries paths and errors between the program's form and the Windows API's, and opens folders by
// handle. A path goes out through widePath(), which has to walk the dot steps itself because the
// system does not do so behind the long prefix; fromSystemPath() takes that prefix off on the way
// back. errnoOf() and reasonOf() look in one table, so the code and the sentence for a listed
// error agree. holdFolder() and systemWorkingFolder() hand back the system's raw error code, which
// those two can translate.
std::wstring toWide(const QString& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.utf16()), std::size_t(text.size()));
}

bool isDriveLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// "." steps dropped, ".." steps taken back, never above the root.
QString walked(const QString& root, const QString& rest) {
    // For the root "\\?\c:\" and the rest "a\.\..\..\b", "a" is kept and then taken back, the
    // second ".." finds nothing to take, and the result is "\\?\c:\b". Empty parts are skipped, so
    // a closing separator goes too.
    QStringList kept;
    for (const QString& part : rest.split(u'\\', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return root + kept.join(u'\\');
}

} // namespace

std::wstring widePath(const QString& path) {
    QString s = path;
    s.replace(u'/', u'\\');
    // Already the system's own form: the caller meant it exactly.
    if (s.startsWith(u"\\\\?\\") || s.startsWith(u"\\\\.\\"))
        return toWide(s);
    // A bare "c:" becomes the drive's root, "\\?\c:\", as mid(3) is then empty. "c:x" depends on
    // the drive's current folder, so it matches no case here and goes out without a prefix.
    if (s.size() >= 2 && isDriveLetter(s[0]) && s[1] == u':' && (s.size() == 2 || s[2] == u'\\'))
        return toWide(walked(QStringLiteral("\\\\?\\") + s.left(2) + u'\\', s.mid(3)));
    if (s.startsWith(u"\\\\")) {
        // "\\server\share\rest": the server and the share are the root.
        const QStringList parts = s.mid(2).split(u'\\', Qt::SkipEmptyParts);
        // "\\s\x\..\b" becomes "\\?\UNC\s\x\b": the ".." cannot take the share away. With a server
        // alone there is no such root, and the path is passed on as it is.
        if (parts.size() >= 2)
            return toWide(walked("\\\\?\\UNC\\" + parts[0] + u'\\' + parts[1] + u'\\',
                                 parts.mid(2).join(u'\\')));
    }
    return toWide(s);
}

namespace {

// Whether Win32 reads the name as a device ("con.j2l", "LPT1 .xm"): its
// stem, blanks dropped, is one of the reserved names.
bool deviceName(const std::wstring& name) {
    // The stem ends at the first dot, so "con.tar.gz" gives "con"; without a dot, find() returns
    // npos and the whole name is taken.
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        c = wchar_t(::towupper(c));
    static const std::wstring kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find(std::begin(kDevices), std::end(kDevices), stem) != std::end(kDevices))
        return true;
    // The length must be exactly four: "COM1" to "COM9" match, "COM10" is an ordinary name.
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

} // namespace

bool shellCanName(const std::wstring& folder, const std::wstring& name) {
    // A folder of 250 units and a name of 9 make 259 and pass; a name of 10 makes 260, which
    // leaves no room for the closing NUL.
    return !folder.empty() && !folder.starts_with(LR"(\\?\)") &&
           folder.size() + name.size() < MAX_PATH && !name.ends_with(L'.') &&
           !name.ends_with(L' ') && !deviceName(name);
}

QString fromWide(const wchar_t* text, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(text), length);
}

QString fromWide(const std::wstring& text) { return fromWide(text.data(), qsizetype(text.size())); }

namespace {

struct Reason {
    DWORD error;
    int code;
    const char* text;
};

// The errors a file service meets, in the C library's words on Linux.
constexpr Reason kReasons[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, ENOENT, "No such file or directory"},
    {ERROR_INVALID_DRIVE, ENOENT, "No such file or directory"},
    {ERROR_BAD_NETPATH, ENOENT, "No such file or directory"},
    {ERROR_BAD_NET_NAME, ENOENT, "No such file or directory"},
    {ERROR_ACCESS_DENIED, EACCES, "Permission denied"},
    {ERROR_SHARING_VIOLATION, EACCES, "Permission denied"},
    {ERROR_LOCK_VIOLATION, EACCES, "Permission denied"},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM, "Operation not permitted"},
    {ERROR_FILE_EXISTS, EEXIST, "File exists"},
    {ERROR_ALREADY_EXISTS, EEXIST, "File exists"},
    {ERROR_DISK_FULL, ENOSPC, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, ENOSPC, "No space left on device"},
    {ERROR_WRITE_PROTECT, EROFS, "Read-only file system"},
    {ERROR_DIRECTORY, ENOTDIR, "Not a directory"},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, "File name too long"},
    {ERROR_INVALID_NAME, EINVAL, "Invalid argument"},
    {ERROR_BAD_PATHNAME, EINVAL, "Invalid argument"},
    {ERROR_INVALID_PARAMETER, EINVAL, "Invalid argument"},
    {ERROR_NOT_READY, ENODEV, "No medium found"},
    {ERROR_NO_MEDIA_IN_DRIVE, ENODEV, "No medium found"},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY, "Directory not empty"},
    {ERROR_NOT_SAME_DEVICE, EXDEV, "Invalid cross-device link"},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, ENOMEM, "Cannot allocate memory"},
    {ERROR_CRC, EIO, "Input/output error"},
    {ERROR_READ_FAULT, EIO, "Input/output error"},
    {ERROR_WRITE_FAULT, EIO, "Input/output error"},
    {ERROR_GEN_FAILURE, EIO, "Input/output error"},
    {ERROR_FILE_TOO_LARGE, EFBIG, "File too large"},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE, "Too many open files"},
    {ERROR_BUSY, EBUSY, "Device or resource busy"},
    {ERROR_DRIVE_LOCKED, EBUSY, "Device or resource busy"},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP, "Too many levels of symbolic links"},
    {ERROR_OPERATION_ABORTED, ECANCELED, "Operation canceled"},
};

// Null means the error is not in the table; errnoOf() then falls back to EIO and reasonOf() to the
// system's own text.
const Reason* reasonFor(DWORD error) {
    for (const Reason& reason : kReasons) {
        if (reason.error == error)
            return &reason;
    }
    return nullptr;
}

// The system's own sentence, in English where it has one, without its
// closing full stop and line break.
std::string systemWords(DWORD error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system makes the buffer and writes its address through the cast
    // pointer, so it is given back with LocalFree(). IGNORE_INSERTS leaves marks such as %1 in the
    // text, as no arguments are passed for them.
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD n = ::FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                               reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Without an English text, language 0 lets the system choose one it has.
    if (n == 0)
        n = ::FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                             nullptr);
    QString words = n ? fromWide(buffer, qsizetype(n)).trimmed() : QString();
    if (buffer)
        ::LocalFree(buffer);
    // The line break after the full stop is already trimmed, otherwise the stop would not be last
    // and would stay.
    while (words.endsWith(u'.'))
        words.chop(1);
    if (words.isEmpty())
        return "Windows error " + std::to_string(error);
    return words.toStdString();
}

} // namespace

int errnoOf(DWORD error) {
    const Reason* reason = reasonFor(error);
    return reason ? reason->code : EIO;
}

std::string reasonOf(DWORD error) {
    const Reason* reason = reasonFor(error);
    return reason ? std::string(reason->text) : systemWords(error);
}

QString fromSystemPath(const std::wstring& path) {
    const QString s = fromWide(path);
    // Tested before the shorter prefix, which this one also begins with. Its 8 units give way to
    // the two backslashes of a share.
    if (s.startsWith(u"\\\\?\\UNC\\"))
        return QStringLiteral("\\\\") + s.mid(8);
    if (s.startsWith(u"\\\\?\\"))
        return s.mid(4);
    return s;
}

QString systemWorkingFolder(DWORD& error) {
    error = 0;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(DWORD(buffer.size()), buffer.data());
        if (n == 0) {
            error = ::GetLastError();
            return QString();
        }
        // On success n leaves out the closing NUL, but when the buffer is too small it is the size
        // needed with it. A folder of 300 units first gives 301, the buffer grows to that, and the
        // next call gives 300. It is a loop because the folder may change to a longer one between
        // two calls.
        if (n < buffer.size()) {
            buffer.resize(n);
            return fromSystemPath(buffer);
        }
        buffer.resize(n);
    }
}

HeldFolder holdFolder(const std::wstring& path) {
    HeldFolder held;
    // c_str() would be read only up to the NUL, and a different, shorter path would be opened.
    if (path.find(L'\0') != std::wstring::npos) {
        held.error = ERROR_INVALID_NAME;
        return held;
    }
    const DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    held.handle = Handle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, flags, nullptr));
    if (!held.handle.valid() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        // Another program holds it for deletion or a rename: it can be read
        // all the same, only not held still.
        held.handle = Handle(::CreateFileW(path.c_str(), access,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, flags, nullptr));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!held.handle.valid() || !::GetFileInformationByHandle(held.handle.get(), &info)) {
        // Read before reset(), whose CloseHandle() may replace the last error.
        held.error = ::GetLastError();
        held.handle.reset();
        return held;
    }
    // FILE_LIST_DIRECTORY is the same bit as FILE_READ_DATA, so a plain file opens as well and is
    // turned away here.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        held.error = ERROR_DIRECTORY;
        held.handle.reset();
        return held;
    }
    held.volume = info.dwVolumeSerialNumber;
    // Widened before the shift, as a DWORD cannot be shifted by 32. High 1 and low 2 give
    // 0x100000002.
    held.fileIndex = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return held;
}

// A failed open shows only in the handle's valid().
Handle openForQuestions(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

} // namespace lumiver

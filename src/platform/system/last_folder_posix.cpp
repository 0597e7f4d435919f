// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/last_folder.h"

#include <QByteArrayList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/error_output.h"
#include "platform/system/fd.h"
#include "platform/system/file_names.h"

// The file and form are those QSettings gives organisation and application
// "lumiver" (~/.config/lumiver/lumiver.conf, INI, the folder as a byte
// array), so that a folder kept by an earlier Lumiver still resumes. QSettings
// itself is not used: it opens the file by name, following a link and
// waiting for ever on a FIFO put in its place, and reads a hand-written value
// loosely (raw bytes that are not UTF-8 turn into U+FFFD, which names another
// folder).

namespace lumiver {

namespace {

constexpr char kFileName[] = "lumiver.conf";
constexpr char kSection[] = "[General]";
constexpr char kKey[] = "lastSourceFolder=";
// Far more than any kept folder needs; a larger file is not ours.
constexpr qsizetype kLargest = 64 * 1024;

// $XDG_CONFIG_HOME/lumiver, or ~/.config/lumiver; empty without a home.
QByteArray settingsFolder() {
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.startsWith('/'))
        return config + "/lumiver";
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry && entry->pw_dir ? QByteArray(entry->pw_dir) : QByteArray();
    }
    return home.startsWith('/') ? home + "/.config/lumiver" : QByteArray();
}

QString shownFile(const QByteArray& folder) { return shownName(folder + "/" + kFileName); }

void sayAboutFile(const QByteArray& folder, const QString& what) {
    sayOnErrorOutput("the settings file '" + shownFile(folder) + "' " + what);
}

// Says once per run that the entry is left alone, though a run that resumed
// from it meets it again when it ends.
void leaveAlone(const QByteArray& folder, const struct stat& st, const QString& why) {
    static std::optional<std::pair<dev_t, ino_t>> told;
    if (told == std::pair(st.st_dev, st.st_ino))
        return;
    told = std::pair(st.st_dev, st.st_ino);
    sayAboutFile(folder, why + "; it is left alone");
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexValue(char c) {
    return c <= '9' ? unsigned(c - '0') : unsigned(asciiLower(c) - 'a' + 10);
}

QByteArray hexEscape(unsigned char u) { return "\\x" + QByteArray::number(u, 16); }

// The value exactly as QSettings writes a byte array into an INI file: the
// bytes inside "@ByteArray(...)", controls, quotes, backslashes and bytes
// from 0x7f up escaped; a hex digit right after a numeric escape escaped as
// well, so it cannot be read as part of it; the whole quoted when it holds
// ';', ',' or '='.
QByteArray encodedValue(const QByteArray& bytes) {
    QByteArray out = "@ByteArray(";
    bool quoted = false;
    bool afterNumber = false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ';' || c == ',' || c == '=')
            quoted = true;
        if (afterNumber && isHexDigit(c)) {
            out += hexEscape(u);
            continue;
        }
        afterNumber = false;
        switch (c) {
        case '\0':
            out += "\\0";
            afterNumber = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            if (u <= 0x1F || u >= 0x7F) {
                out += hexEscape(u);
                afterNumber = true;
            } else {
                out += c;
            }
        }
    }
    out += ')';
    return quoted ? '"' + out + '"' : out;
}

// The bytes of a value, only when the value is exactly what encodedValue()
// makes of them: anything written otherwise (by hand, by another program)
// is not taken, since it could be read in more than one way.
std::optional<QByteArray> decodedValue(const QByteArray& value) {
    QByteArray body = value;
    if (body.startsWith('"')) {
        if (body.size() < 2 || !body.endsWith('"'))
            return std::nullopt;
        body = body.mid(1, body.size() - 2);
    }
    constexpr char kOpen[] = "@ByteArray(";
    constexpr qsizetype kOpenSize = sizeof kOpen - 1;
    if (!body.startsWith(kOpen) || !body.endsWith(')'))
        return std::nullopt;
    body = body.mid(kOpenSize, body.size() - kOpenSize - 1);
    QByteArray bytes;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            bytes += body[i];
            continue;
        }
        if (++i == body.size())
            return std::nullopt;
        static constexpr char kNamed[] = "0abfnrtv\"\\";
        static constexpr char kMeant[] = "\0\a\b\f\n\r\t\v\"\\";
        if (const char* at = std::strchr(kNamed, body[i]); at && *at) {
            bytes += kMeant[at - kNamed];
        } else if (body[i] == 'x') {
            int digits = 0;
            unsigned code = 0;
            while (digits < 2 && i + 1 < body.size() && isHexDigit(body[i + 1])) {
                code = code * 16 + hexValue(body[++i]);
                ++digits;
            }
            if (digits == 0)
                return std::nullopt;
            bytes += char(code);
        } else {
            return std::nullopt;
        }
    }
    if (encodedValue(bytes) != value)
        return std::nullopt;
    return bytes;
}

// The value of the one key in the [General] section; nothing when the file
// keeps no folder, an empty value inside `malformed` when it is there but
// not in Lumiver's own form.
std::optional<QByteArray> keptValue(const QByteArray& contents, bool& malformed) {
    malformed = false;
    std::optional<QByteArray> found;
    bool general = false;
    for (const QByteArray& line : contents.split('\n')) {
        if (line.startsWith('[')) {
            general = line == kSection;
            continue;
        }
        if (!general || !line.startsWith(kKey))
            continue;
        const std::optional<QByteArray> bytes = decodedValue(line.mid(sizeof kKey - 1));
        // A key given twice is not what Lumiver writes either.
        if (!bytes || found) {
            malformed = true;
            return std::nullopt;
        }
        found = bytes;
    }
    return found;
}

bool isUsersFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::getuid(); }

// Why the entry at the settings file's name is not a file to read or write,
// or empty when it is one.
QString unusable(const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        return "is a link";
    if (!S_ISREG(st.st_mode))
        return "is not a regular file";
    if (st.st_uid != ::getuid())
        return "belongs to another user";
    return {};
}

QString reasonOf(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Creates the folders of an absolute path that are missing.
void makeFolders(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0777);
    ::mkdir(path.constData(), 0777);
}

} // namespace

std::optional<QByteArray> keptFolder() {
    const QByteArray folder = settingsFolder();
    if (folder.isEmpty())
        return std::nullopt;
    // O_DIRECTORY: a FIFO or a device in the folder's place is refused before
    // it is opened.
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    // Looked at before it is opened: opening a device can have effects of
    // its own, and a FIFO would wait for a writer.
    struct stat before {};
    if (::fstatat(dir.get(), kFileName, &before, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            sayAboutFile(folder, "cannot be read: " + reasonOf(errno));
        return std::nullopt;
    }
    if (const QString why = unusable(before); !why.isEmpty()) {
        leaveAlone(folder, before, why);
        return std::nullopt;
    }
    const Fd file(
        ::openat(dir.get(), kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !isUsersFile(st)) {
        sayAboutFile(folder, "changed while it was read; it is left alone");
        return std::nullopt;
    }
    QByteArray contents;
    char buffer[4096];
    while (contents.size() <= kLargest) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            sayAboutFile(folder, "cannot be read: " + reasonOf(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        contents.append(buffer, n);
    }
    bool malformed = false;
    const std::optional<QByteArray> value =
        contents.size() > kLargest ? std::nullopt : keptValue(contents, malformed);
    if (malformed || contents.size() > kLargest)
        sayAboutFile(folder, "keeps a folder in a form Lumiver does not write; it is ignored");
    return value;
}

void keepFolder(const QString& path) {
    const QByteArray folder = settingsFolder();
    if (folder.isEmpty()) {
        sayOnErrorOutput("no home folder to keep the source folder in");
        return;
    }
    makeFolders(folder);
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!dir.valid()) {
        sayOnErrorOutput("cannot keep the source folder in '" + shownName(folder) +
                         "': " + reasonOf(errno));
        return;
    }
    struct stat existing {};
    const bool exists = ::fstatat(dir.get(), kFileName, &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists) {
        if (const QString why = unusable(existing); !why.isEmpty()) {
            leaveAlone(folder, existing, why);
            return;
        }
    }
    const QByteArray contents =
        QByteArray(kSection) + "\n" + kKey + encodedValue(encodeName(path)) + "\n";

    // Written whole beside it, then renamed over it: a reader never sees a
    // half-written file, and an end cut short leaves the old one.
    std::random_device device;
    std::mt19937 random(device());
    Fd out;
    QByteArray temporary;
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temporary = "." + QByteArray(kFileName) + "." + QByteArray::number(random() % 1000000);
        out = Fd(::openat(dir.get(), temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    if (!out.valid()) {
        sayAboutFile(folder, "cannot be written: " + reasonOf(errno));
        return;
    }
    // An existing file keeps who may read it.
    if (exists)
        ::fchmod(out.get(), existing.st_mode & 0777);
    int code = 0;
    if (!writeAll(out.get(), contents.constData(), std::size_t(contents.size())) ||
        ::fsync(out.get()) != 0)
        code = errno;
    if (const int closed = out.close(); code == 0)
        code = closed;
    if (code == 0 && ::renameat(dir.get(), temporary.constData(), dir.get(), kFileName) != 0)
        code = errno;
    if (code != 0) {
        ::unlinkat(dir.get(), temporary.constData(), 0);
        sayAboutFile(folder, "cannot be written: " + reasonOf(code));
    }
}

} // namespace lumiver

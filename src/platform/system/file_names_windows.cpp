// SPDX-License-Identifier: GPL-3.0-or-later
// File names on Windows: UTF-16, carried unit for unit; "\" the separator,
// "/" read as one.
#include "platform/system/file_names.h"

#include "platform/system/utf8_sequence.h"

namespace lumiver {

namespace {

// Converts names between UTF-16 text and UTF-8 style bytes, and brings paths to one spelling.
// encodeName and decodeName are a pair: an unpaired surrogate travels as three bytes, so it is
// still there on the way back. nativePath encodes first and collapses separators on the bytes,
// while normalizeDirectory collapses them on the text and also settles the drive's case and the
// trailing separator. All of it works on the strings alone and asks nothing of the file system.
void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

bool isDriveLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

bool startsWithDrive(const QString& path) {
    return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == u':';
}

} // namespace

QString decodeName(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        char32_t c = 0;
        const int len = utf8SequenceLength(s, n, i, c, Surrogates::Allowed);
        if (len == 0) {
            // Not from encodeName(): no name of the system has these bytes.
            out.append(QChar(QChar::ReplacementCharacter));
            // Only one byte is skipped, so a good sequence right after a bad byte is still read.
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        i += len;
    }
    return out;
}

QByteArray encodeName(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // The bound is tested before the next unit is read, as a name may end in a high surrogate.
        // D83D DE00 joins to U+1F600 and becomes F0 9F 98 80.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(c, name.at(i + 1)));
            ++i;
        } else {
            // An unpaired surrogate too: three bytes of its own.
            appendUtf8(out, c.unicode());
        }
    }
    return out;
}

QByteArray collapseSeparators(const QByteArray& path) {
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        // Comparing single bytes is enough: in UTF-8 the bytes of a longer sequence are all 0x80
        // or above, so none looks like a separator.
        const char c = path[i] == '/' ? '\\' : path[i];
        // The leading "\\" of a network path is one mark, not a run.
        if (c == '\\' && !out.isEmpty() && out.back() == '\\' && i != 1)
            continue;
        out.append(c);
    }
    return out;
}

QByteArray nativePath(const QString& path) { return collapseSeparators(encodeName(path)); }

QString normalizeDirectory(const QString& path) {
    QString out;
    out.reserve(path.size() + 1);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = isSeparator(path[i]) ? QChar(u'\\') : path[i];
        // i counts the input, so just its second character escapes the collapse: "///srv//x"
        // becomes "\\srv\x".
        if (c == u'\\' && !out.isEmpty() && out.back() == u'\\' && i != 1)
            continue;
        out.append(c);
    }
    if (startsWithDrive(out)) {
        out[0] = out[0].toLower();
        // "c:" alone is the drive's root here, never its current folder.
        if (out.size() == 2)
            out.append(u'\\');
    }
    // A root keeps its separator: "C:\" stays "c:\", while "C:\Games\" becomes "c:\Games".
    const bool root = out.size() == 3 && startsWithDrive(out);
    if (!root && out.size() > 1 && out.back() == u'\\' && out != u"\\\\")
        out.chop(1);
    return out;
}

// "c:x" and "\x" do not count, since they depend on a current folder or drive; neither does a bare
// "c:", though normalizeDirectory turns it into a root.
bool isAbsolutePath(const QString& path) {
    return (startsWithDrive(path) && path.size() >= 3 && isSeparator(path[2])) ||
           (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
}

QString rootOf(const QString& path) {
    if (startsWithDrive(path))
        return path.left(2).toLower() + u'\\';
    const QString normal = normalizeDirectory(path);
    if (normal.startsWith(u"\\\\")) {
        // "\\server\share\".
        const qsizetype server = normal.indexOf(u'\\', 2);
        // For "\\srv\share\a" server is 5 and share is 11, which leaves "\\srv\share" before the
        // separator is added.
        const qsizetype share = server < 0 ? -1 : normal.indexOf(u'\\', server + 1);
        return (share < 0 ? normal : normal.left(share)) + u'\\';
    }
    return QStringLiteral("c:\\");
}

QString pathOfFileUrl(const QByteArray& urlPath) {
    // "/C:/Games/x": the drive follows the URL's own leading slash.
    if (urlPath.contains('\0') || !urlPath.startsWith('/'))
        return QString();
    const QString path = decodeName(urlPath.mid(1));
    // isAbsolutePath alone would let a network path through; "/C:" is refused too, having no
    // separator after the drive.
    if (!isAbsolutePath(path) || !startsWithDrive(path))
        return QString();
    return normalizeDirectory(path);
}

} // namespace lumiver

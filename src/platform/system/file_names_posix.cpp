// SPDX-License-Identifier: GPL-3.0-or-later
// File names on POSIX: bytes, decoded losslessly; "/" the one separator.
#include "platform/system/file_names.h"

#include "platform/system/utf8_sequence.h"

namespace lumiver {

// Carries file names between the system's bytes and QString without loss, and tidies paths as text
// alone, never asking the file system. decodeName() keeps a byte that is not UTF-8 as a lone low
// surrogate, which encodeName() turns back into that byte. nativePath() encodes first and then
// collapses separators.
QString decodeName(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = int(bytes.size());
    QString out;
    out.reserve(n);
    int i = 0;
    while (i < n) {
        char32_t codePoint = 0;
        const int len = utf8SequenceLength(s, n, i, codePoint, Surrogates::Invalid);
        if (len == 1) {
            out.append(QChar(char16_t(s[i])));
            ++i;
        } else if (len > 1) {
            // Appended as the code point it is: Qt's own UTF-8 decoding drops
            // a byte order mark at the start, which would name another file.
            if (QChar::requiresSurrogates(codePoint)) {
                out.append(QChar(QChar::highSurrogate(codePoint)));
                out.append(QChar(QChar::lowSurrogate(codePoint)));
            } else {
                out.append(QChar(char16_t(codePoint)));
            }
            i += len;
        } else {
            // Only this byte is consumed, so decoding tries again at the next one: 0xFF becomes
            // U+DCFF.
            out.append(QChar(char16_t(0xDC00 + s[i])));
            ++i;
        }
    }
    return out;
}

QByteArray encodeName(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name.at(i).unicode();
        if (u >= 0xDC80 && u <= 0xDCFF) {
            // An escaped byte stands alone only when no high surrogate precedes it.
            const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
            if (!paired) {
                // The text waiting before the byte goes out first, to keep the order: "a", U+DCFF,
                // "b" ends as the bytes 61 FF 62.
                out.append(name.mid(runStart, i - runStart).toUtf8());
                out.append(char(u - 0xDC00));
                runStart = i + 1;
            }
        }
    }
    // What follows the last escaped byte, or the whole name if it had none.
    out.append(name.mid(runStart).toUtf8());
    return out;
}

QByteArray nativePath(const QString& path) { return collapseSeparators(encodeName(path)); }

QByteArray collapseSeparators(const QByteArray& path) {
    QByteArray out;
    out.reserve(path.size());
    for (char c : path) {
        // Compared with what was kept, so a run of any length leaves one: "//a///b" gives "/a/b".
        if (c == '/' && !out.isEmpty() && out.back() == '/')
            continue;
        out.append(c);
    }
    return out;
}

QString normalizeDirectory(const QString& path) {
    QString out;
    out.reserve(path.size());
    for (QChar c : path) {
        if (c == kSeparator && !out.isEmpty() && out.back() == kSeparator)
            continue;
        out.append(c);
    }
    // The size check spares the root: "/a//" ends as "/a", but "//" as "/", which
    // isRootDirectory() relies on.
    if (out.size() > 1 && out.back() == kSeparator)
        out.chop(1);
    return out;
}

bool isAbsolutePath(const QString& path) { return path.startsWith(u'/'); }

QString rootOf(const QString&) { return QStringLiteral("/"); }

// A null byte is refused because it would end the path early in a system call.
QString pathOfFileUrl(const QByteArray& urlPath) {
    return urlPath.startsWith('/') && !urlPath.contains('\0') ? decodeName(urlPath) : QString();
}

} // namespace lumiver

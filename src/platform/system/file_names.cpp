// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_names.h"

#include <vector>

namespace lumiver {

namespace {

// Length of the valid UTF-8 sequence starting at s[i] and the code point it
// encodes, or 0 when invalid.
int validSequenceLength(const unsigned char* s, int n, int i, char32_t& codePoint) {
    const unsigned char c = s[i];
    codePoint = c;
    if (c < 0x80)
        return 1;
    int len = 0;
    unsigned int cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    codePoint = cp;
    return len;
}

} // namespace

QString decodeName(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = int(bytes.size());
    QString out;
    out.reserve(n);
    int i = 0;
    while (i < n) {
        char32_t codePoint = 0;
        const int len = validSequenceLength(s, n, i, codePoint);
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
                out.append(name.mid(runStart, i - runStart).toUtf8());
                out.append(char(u - 0xDC00));
                runStart = i + 1;
            }
        }
    }
    out.append(name.mid(runStart).toUtf8());
    return out;
}

namespace {

constexpr char16_t kIsolate = 0x2068;    // FIRST STRONG ISOLATE
constexpr char16_t kPopIsolate = 0x2069; // POP DIRECTIONAL ISOLATE

// Characters that draw nothing or change the drawing of others but are not
// of the format category: the default-ignorable ones.
bool invisibleOutsideFormat(char32_t c) {
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFFA0 || (c >= 0x2060 && c <= 0x206F) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool needsCodeEscape(char32_t c) {
    if (invisibleOutsideFormat(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return c != u' ';
    default:
        return false;
    }
}

// The code point at `i` (a surrogate pair as one) and the number of UTF-16
// units it takes.
char32_t codePointAt(const QString& s, qsizetype i, int& units) {
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    units = 1;
    return c.unicode();
}

QString escaped(char32_t c) {
    if (c == u'\n')
        return QStringLiteral("\\n");
    if (c == u'\t')
        return QStringLiteral("\\t");
    if (c == u'\r')
        return QStringLiteral("\\r");
    if (c < 0x20 || c == 0x7F)
        return QStringLiteral("\\x") + QString::number(c, 16).rightJustified(2, u'0');
    // A byte that is not UTF-8, escaped by decodeName().
    if (c >= 0xDC80 && c <= 0xDCFF)
        return QStringLiteral("\\x") + QString::number(c - 0xDC00, 16);
    return QStringLiteral("\\u{") + QString::number(c, 16).toUpper().rightJustified(4, u'0') + u'}';
}

bool shownAsEscape(char32_t c) { return c < 0x20 || c == 0x7F || needsCodeEscape(c); }

// Whether a shown copy would differ from the text: most names show as they are.
bool showsAsIs(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'\\')
            return false;
        if (u >= 0x80 && (c.isSurrogate() || needsCodeEscape(u)))
            return false;
    }
    return true;
}

} // namespace

QString displayName(const QString& name) {
    if (showsAsIs(name))
        return name;
    QString out;
    out.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size();) {
        int units = 1;
        const char32_t c = codePointAt(name, i, units);
        i += units;
        if (c == u'\\') {
            out += u'\\';
            // Doubled only where what follows would make it read as an escape.
            if (i < name.size()) {
                int nextUnits = 1;
                const char32_t next = codePointAt(name, i, nextUnits);
                if (next == u'\\' || shownAsEscape(next) ||
                    QStringView(u"ntrxu").contains(QChar(next)))
                    out += u'\\';
            }
        } else if (shownAsEscape(c)) {
            out += escaped(c);
        } else {
            out += name.mid(i - units, units);
        }
    }
    return out;
}

QString isolatedName(const QString& name) {
    return QChar(kIsolate) + displayName(name) + QChar(kPopIsolate);
}

QString displayText(const QString& text) {
    QString out;
    out.reserve(text.size());
    int open = 0; // isolates begun and not yet ended
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        const char32_t c = codePointAt(text, i, units);
        if (c == kIsolate) {
            ++open;
            out += QChar(kIsolate);
        } else if (c == kPopIsolate && open > 0) {
            --open;
            out += QChar(kPopIsolate);
        } else if (c != u'\n' && shownAsEscape(c)) {
            out += escaped(c);
        } else {
            out += text.mid(i, units);
        }
        i += units;
    }
    for (; open > 0; --open)
        out += QChar(kPopIsolate);
    return out;
}

QByteArray nativePath(const QString& path) { return collapseSeparators(encodeName(path)); }

QByteArray collapseSeparators(const QByteArray& path) {
    QByteArray out;
    out.reserve(path.size());
    for (char c : path) {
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
    if (out.size() > 1 && out.back() == kSeparator)
        out.chop(1);
    return out;
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_names.h"

namespace lumiver {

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
        if (u < 0x20 || u == 0x7F || (u == u'\\' && kSeparator != u'\\'))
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
        if (c == u'\\' && kSeparator != u'\\') {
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

QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(kSeparator) ? folder + name : folder + kSeparator + name;
}

bool isRootDirectory(const QString& path) { return normalizeDirectory(path).endsWith(kSeparator); }

} // namespace lumiver

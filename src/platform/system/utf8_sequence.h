// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace lumiver {

// Whether the bytes that encode a surrogate (U+D800 to U+DFFF) count as a
// sequence: not in UTF-8, but in the generalised form Windows names use.
enum class Surrogates { Invalid, Allowed };

// Length of the sequence starting at s[i] and the code point it encodes, or
// 0 when it is not one: overlong forms and values past U+10FFFF never are.
inline int utf8SequenceLength(const unsigned char* s, qsizetype n, qsizetype i, char32_t& codePoint,
                              Surrogates surrogates) {
    const unsigned char c = s[i];
    codePoint = c;
    if (c < 0x80)
        return 1;
    int len = 0;
    char32_t cp = 0;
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
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF)
        return 0;
    if (surrogates == Surrogates::Invalid && cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    codePoint = cp;
    return len;
}

} // namespace lumiver

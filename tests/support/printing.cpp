// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/printing.h"

// Writes bytes between quotes, with quotes and backslashes escaped as well, so that two different
// byte strings never print alike.
void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (char c : bytes) {
        // A plain char may be negative and would index before the digits; as unsigned, 0xE9 gives
        // 14 and 9, printed `\xe9`.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\')
            *os << c;
        else
            *os << "\\x"
                << "0123456789abcdef"[u >> 4] << "0123456789abcdef"[u & 15];
    }
    *os << '"';
}

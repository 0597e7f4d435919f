// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/look_alike_names.h"

#include <cstdlib>
#include <cstring>

namespace lumiver::test {

// Holds one fixed table that pairs the raw bytes of a name with the text expected for them, and
// hands it out whole, filtered for use on disk, or one row by its case name. The filter and the
// lookup both read that table, so a new row reaches them with no further edit. Table and filtered
// copy are each built once, on first use, and stay in place until the program ends, so the
// references handed out can be kept.
const std::vector<LookAlikeName>& lookAlikeNames() {
    // A backslash is doubled in the shown text only where what follows would make it read as an
    // escape: before `s` it stays single, before `n` it becomes two. Two backslashes before `c`
    // show as three, the first doubled because a backslash follows it, the second left alone. The
    // Nul row gives its length, 7, since a plain C string would end at the NUL.
    static const std::vector<LookAlikeName> names = {
        {"Plain", "castle1.j2l", "castle1.j2l"},
        {"RightToLeftOverride", "x\u202Egnp.j2l", "x\\u{202E}gnp.j2l"},
        {"LeftToRightIsolate", "a\u2066b.j2l", "a\\u{2066}b.j2l"},
        {"PopDirectionalIsolate", "a\u2069b.j2l", "a\\u{2069}b.j2l"},
        {"RightToLeftMark", "a\u200Fb.j2l", "a\\u{200F}b.j2l"},
        {"ArabicLetterMark", "a\u061Cb.j2l", "a\\u{061C}b.j2l"},
        {"ZeroWidthSpace", "a\u200Bb.j2l", "a\\u{200B}b.j2l"},
        {"ZeroWidthJoiner", "a\u200Db.j2l", "a\\u{200D}b.j2l"},
        {"WordJoiner", "a\u2060b.j2l", "a\\u{2060}b.j2l"},
        {"ByteOrderMark", "\uFEFFab.j2l", "\\u{FEFF}ab.j2l"},
        {"SoftHyphen", "a\u00ADb.j2l", "a\\u{00AD}b.j2l"},
        {"Joined", "ab.j2l", "ab.j2l"},
        {"Blank", "b c.j2l", "b c.j2l"},
        {"Newline", "b\nc.j2l", "b\\nc.j2l"},
        {"Tab", "b\tc.j2l", "b\\tc.j2l"},
        {"CarriageReturn", "b\rc.j2l", "b\\rc.j2l"},
        {"NoBreakSpace", "b\u00A0c.j2l", "b\\u{00A0}c.j2l"},
        {"IdeographicSpace", "b\u3000c.j2l", "b\\u{3000}c.j2l"},
        {"LineSeparator", "b\u2028c.j2l", "b\\u{2028}c.j2l"},
        {"Escape", "b\033c.j2l", "b\\x1bc.j2l"},
        {"Delete", "b\177c.j2l", "b\\x7fc.j2l"},
        {"C1Control", "b\u0085c.j2l", "b\\u{0085}c.j2l"},
        {"ByteNotUtf8", "caf\xe9.j2l", "caf\\xe9.j2l"},
        {"RealReplacementCharacter", "caf\uFFFD.j2l", "caf\uFFFD.j2l"},
        {"TwoBadBytes", "bad\xff\xfe.j2l", "bad\\xff\\xfe.j2l"},
        {"Utf8Letters", "caf\u00E9.j2l", "caf\u00E9.j2l"},
        {"HebrewLetters", "\u05E9\u05DC\u05D5\u05DD.j2l", "\u05E9\u05DC\u05D5\u05DD.j2l"},
        {"BackslashThenLetterS", "b\\sc.j2l", "b\\sc.j2l"},
        {"BackslashThenN", "b\\nc.j2l", "b\\\\nc.j2l"},
        {"BackslashThenT", "b\\tc.j2l", "b\\\\tc.j2l"},
        {"BackslashThenX", "b\\x1bc.j2l", "b\\\\x1bc.j2l"},
        {"BackslashThenU", "b\\u{202E}c.j2l", "b\\\\u{202E}c.j2l"},
        {"BackslashThenNewline", "b\\\nc.j2l", "b\\\\\\nc.j2l"},
        {"TwoBackslashes", "b\\\\c.j2l", "b\\\\\\c.j2l"},
        {"BackslashAtTheEnd", "level\\", "level\\"},
        {"BackslashThenBadByte", "b\\\xe9.j2l", "b\\\\\\xe9.j2l"},
        {"Nul", QByteArray("b\0c.j2l", 7), "b\\x00c.j2l"},
    };
    return names;
}

const std::vector<LookAlikeName>& lookAlikeLevelFiles() {
    // Two rows of the table drop out here: Nul, and BackslashAtTheEnd, which has no level ending.
    static const std::vector<LookAlikeName> files = [] {
        std::vector<LookAlikeName> kept;
        for (const LookAlikeName& n : lookAlikeNames()) {
            // A file system takes no NUL in a name; a level ends in ".j2l".
            if (!n.bytes.contains('\0') && n.bytes.endsWith(".j2l"))
                kept.push_back(n);
        }
        return kept;
    }();
    return files;
}

const LookAlikeName& lookAlikeName(const char* name) {
    for (const LookAlikeName& n : lookAlikeNames()) {
        // Both sides are `const char*`, so `==` would compare addresses and not the text.
        if (std::strcmp(n.name, name) == 0)
            return n;
    }
    std::abort(); // a test asks for a name the table does not hold
}

} // namespace lumiver::test

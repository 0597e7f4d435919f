// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/awkward_names.h"

namespace lumiver::test {

// The span views a static array built on the first call, so it and its rows stay valid until the
// program ends.
std::span<const AwkwardName> awkwardNames() {
    // Rows without a third value count as valid UTF-8; those from Latin1Byte on say false, except
    // none in between. OverlongSlash is split in two literals because a hex escape takes every hex
    // digit that follows: "\xafb" would be one escape.
    static const AwkwardName names[] = {
        {"Blanks", "my best  level"},
        {"BlanksAtBothEnds", " both ends "},
        {"Quotes", "it's a \"level\""},
        {"CommandSubstitution", "$(touch pwned)"},
        {"BackticksAndGlob", "`id`*?"},
        {"Semicolons", "a;touch pwned;"},
        {"AmpersandsAndPipe", "a & touch pwned | cat"},
        {"LeadingDash", "-rf"},
        {"LongOption", "--version"},
        {"ProgramNameAndArgument", "JCS castle1"},
        {"Newline", "two\nlines"},
        {"NewlineBeforeACommand", "line\ntouch pwned\n"},
        {"Tab", "tab\tlevel"},
        {"ValidUtf8", "B\xc3\xbchne \xe2\x9c\x93"},
        {"Latin1Byte", "caf\xe9", false},
        {"LoneContinuationBytes", "\x80\x81", false},
        {"TruncatedSequence", "snow\xe2\x98", false},
        {"OverlongSlash",
         "a\xc0\xaf"
         "b",
         false},
        {"EncodedSurrogate", "\xed\xa0\x80", false},
        {"BytesFeFf", "\xfe\xff", false},
    };
    return names;
}

} // namespace lumiver::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launch_line.h"

#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/fixtures.h"
#include "support/printing.h"

namespace lumiver {
namespace {

// One line built from its parts and read back: the parts come back exactly,
// and the text is the plain concatenation the old start command was given.
struct LineCase {
    const char* name;
    QString item;
    std::optional<QString> rest; // none: the line ends with the item
    QString text;                // the whole line
};

using test::PrintTo;

class StartLineRoundTrip : public ::testing::TestWithParam<LineCase> {};

TEST_P(StartLineRoundTrip, ReadsBackTheItemAndRestItWasBuiltFrom) {
    const LineCase& c = GetParam();
    // The two forms are not the same line: with an empty rest the text still gets the blank after
    // the item, as "start /x/my game/JCS " shows, and without a rest it ends with the item.
    const StartLine line = c.rest ? StartLine::of(c.item, *c.rest) : StartLine::of(c.item);
    EXPECT_EQ(line.text(), c.text);
    const std::optional<StartLine::Parts> parts = line.parts();
    ASSERT_TRUE(parts.has_value());
    // In "start /x/my game/JCS castle1.j2l" a blank also stands inside the item, so cutting at the
    // first blank would give /x/my. The line has to remember where its item was joined.
    EXPECT_EQ(parts->item, c.item);
    // A line without a rest reads back as an empty one, just like a line built with an empty rest;
    // only the text tells them apart.
    EXPECT_EQ(parts->rest, c.rest.value_or(QString()));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StartLineRoundTrip,
    ::testing::Values(
        LineCase{"plain", "/games/jazz2/JCS", "castle1.j2l", "start /games/jazz2/JCS castle1.j2l"},
        LineCase{"folderWithBlanks", "/x/my game/JCS", "castle1.j2l",
                 "start /x/my game/JCS castle1.j2l"},
        LineCase{"folderEndingInBlanks", "/x/game  /Jazz2", "a.j2l", "start /x/game  /Jazz2 a.j2l"},
        LineCase{"nameWithBlanks", "/x/my game/Jazz2", "my best level.j2l",
                 "start /x/my game/Jazz2 my best level.j2l"},
        LineCase{"nameThatLooksLikeAProgramAndLevel", "/x/game/JCS", "JCS castle1.j2l",
                 "start /x/game/JCS JCS castle1.j2l"},
        LineCase{"nameWithLeadingAndTrailingBlanks", "/x/JCS", "  level.j2l  ",
                 "start /x/JCS   level.j2l  "},
        LineCase{"emptyRest", "/x/my game/JCS", "", "start /x/my game/JCS "},
        LineCase{"rootFolder", "//Jazz2", "castle1.j2l", "start //Jazz2 castle1.j2l"},
        LineCase{"webAddress", "https://www.jazz2online.com/", std::nullopt,
                 "start https://www.jazz2online.com/"},
        LineCase{"mailAddress", "mailto:someone@example.com", std::nullopt,
                 "start mailto:someone@example.com"}),
    test::RowName());

// A rest does not make up for the item: both forms have no parts, which the launcher reports as a
// line that names nothing.
TEST(StartLine, AnEmptyItemNamesNothing) {
    EXPECT_FALSE(StartLine::of(QString()).parts().has_value());
    EXPECT_FALSE(StartLine::of(QString(), "castle1.j2l").parts().has_value());
}

} // namespace
} // namespace lumiver

#include "platform/file_names.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "support/fixtures.h"

namespace lumiver {
namespace {

const QChar kIsolate(0x2068), kPop(0x2069);

// Names that look alike when shown plainly, each with the copy it shows as.
struct Shown {
    const char* name;
    QByteArray bytes; // the name on disk
    QString shown;
};

const Shown kShown[] = {
    {"Plain", "castle1.j2l", "castle1.j2l"},
    {"RightToLeftOverride", "x\xe2\x80\xaegnp.j2l", "x\\u{202E}gnp.j2l"},
    {"LeftToRightIsolate",
     "a\xe2\x81\xa6"
     "b.j2l",
     "a\\u{2066}b.j2l"},
    {"PopDirectionalIsolate",
     "a\xe2\x81\xa9"
     "b.j2l",
     "a\\u{2069}b.j2l"},
    {"RightToLeftMark",
     "a\xe2\x80\x8f"
     "b.j2l",
     "a\\u{200F}b.j2l"},
    {"ArabicLetterMark",
     "a\xd8\x9c"
     "b.j2l",
     "a\\u{061C}b.j2l"},
    {"ZeroWidthSpace",
     "a\xe2\x80\x8b"
     "b.j2l",
     "a\\u{200B}b.j2l"},
    {"ZeroWidthJoiner",
     "a\xe2\x80\x8d"
     "b.j2l",
     "a\\u{200D}b.j2l"},
    {"WordJoiner",
     "a\xe2\x81\xa0"
     "b.j2l",
     "a\\u{2060}b.j2l"},
    {"ByteOrderMark",
     "\xef\xbb\xbf"
     "ab.j2l",
     "\\u{FEFF}ab.j2l"},
    {"SoftHyphen",
     "a\xc2\xad"
     "b.j2l",
     "a\\u{00AD}b.j2l"},
    {"Joined", "ab.j2l", "ab.j2l"},
    {"Blank", "b c.j2l", "b c.j2l"},
    {"Newline", "b\nc.j2l", "b\\nc.j2l"},
    {"Tab", "b\tc.j2l", "b\\tc.j2l"},
    {"CarriageReturn", "b\rc.j2l", "b\\rc.j2l"},
    {"NoBreakSpace",
     "b\xc2\xa0"
     "c.j2l",
     "b\\u{00A0}c.j2l"},
    {"IdeographicSpace",
     "b\xe3\x80\x80"
     "c.j2l",
     "b\\u{3000}c.j2l"},
    {"LineSeparator",
     "b\xe2\x80\xa8"
     "c.j2l",
     "b\\u{2028}c.j2l"},
    {"Escape",
     "b\x1b"
     "c.j2l",
     "b\\x1bc.j2l"},
    {"Delete",
     "b\x7f"
     "c.j2l",
     "b\\x7fc.j2l"},
    {"C1Control",
     "b\xc2\x85"
     "c.j2l",
     "b\\u{0085}c.j2l"},
    {"ByteNotUtf8", "caf\xe9.j2l", "caf\\xe9.j2l"},
    {"RealReplacementCharacter", "caf\xef\xbf\xbd.j2l", "caf\xef\xbf\xbd.j2l"},
    {"TwoBadBytes", "bad\xff\xfe.j2l", "bad\\xff\\xfe.j2l"},
    {"Utf8Letters", "caf\xc3\xa9.j2l", "caf\xc3\xa9.j2l"},
    {"HebrewLetters", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.j2l",
     "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.j2l"},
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

class DisplayName : public ::testing::TestWithParam<Shown> {};

TEST_P(DisplayName, ShowsTheNameOneToOne) {
    const Shown& c = GetParam();
    const QString name = decodeName(c.bytes);
    EXPECT_EQ(displayName(name), QString(c.shown));
    // Only the shown copy changes.
    EXPECT_EQ(encodeName(name), c.bytes);
    EXPECT_EQ(isolatedName(name), kIsolate + QString(c.shown) + kPop);
}

INSTANTIATE_TEST_SUITE_P(Names, DisplayName, ::testing::ValuesIn(kShown),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayNames, NoTwoNamesShowAlikeAndNoneHoldsAnInvisibleCharacter) {
    QSet<QString> seen;
    for (const Shown& c : kShown) {
        const QString shown = displayName(decodeName(c.bytes));
        EXPECT_FALSE(seen.contains(shown)) << c.name;
        seen.insert(shown);
        for (const QChar ch : shown) {
            EXPECT_TRUE(ch.isPrint() || ch == u' ')
                << c.name << " holds U+" << std::hex << int(ch.unicode());
            EXPECT_NE(ch.category(), QChar::Other_Format) << c.name;
        }
    }
}

struct Sentence {
    const char* name;
    QString text;
    QString shown;
};

const QString rlo(QChar(0x202E));

const Sentence kSentences[] = {
    {"PlainText", "Select A Level File First Please", "Select A Level File First Please"},
    {"IsolatedNameKeepsItsIsolation",
     "File " + isolatedName("x" + rlo + "gnp.j2l") + " was copied successfully.",
     QString("File ") + kIsolate + "x\\u{202E}gnp.j2l" + kPop + " was copied successfully."},
    {"RawNameCannotReorderTheText", "File x" + rlo + "gnp.j2l was copied successfully.",
     "File x\\u{202E}gnp.j2l was copied successfully."},
    {"LineBreaksStay", "First line\nSecond line", "First line\nSecond line"},
    {"TabShowsEscaped", "a\tb", "a\\tb"},
    {"BackslashesStay", "C:\\new\\x", "C:\\new\\x"},
    {"StrayPopIsEscaped", "a" + QString(kPop) + "b", "a\\u{2069}b"},
    {"OpenIsolateIsClosed", "a" + QString(kIsolate) + "b", QString("a") + kIsolate + "b" + kPop},
    {"BadByteShowsEscaped", decodeName("caf\xe9"), "caf\\xe9"},
};

class DisplayText : public ::testing::TestWithParam<Sentence> {};

TEST_P(DisplayText, KeepsIsolatedNamesAndShowsTheRestOneToOne) {
    EXPECT_EQ(displayText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Sentences, DisplayText, ::testing::ValuesIn(kSentences),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumiver

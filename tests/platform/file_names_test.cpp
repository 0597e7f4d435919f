// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_names.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "platform/system/utf8_sequence.h"
#include "support/fixtures.h"
#include "support/look_alike_names.h"
#include "support/printing.h"

namespace lumiver {
namespace {

// Checks how names and sentences are shown, so that control and format characters cannot make one
// name pass for another. Two tests run over test::lookAlikeNames(), leaving out through
// possibleHere what Windows cannot hold; the third runs displayText over kSentences. The two
// constants are the Unicode marks that open and close an isolate, from which expected texts are
// built.
const QChar kIsolate(0x2068), kPop(0x2069);

using test::LookAlikeName;

class DisplayName : public ::testing::TestWithParam<LookAlikeName> {};

// Whether the name can be one on this platform: on Windows a name is UTF-16
// and never holds a backslash, its separator.
bool possibleHere(const LookAlikeName& c) {
#ifdef _WIN32
    if (c.bytes.contains('\\'))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.constData());
    for (qsizetype i = 0; i < c.bytes.size();) {
        char32_t codePoint = 0;
        const int length =
            utf8SequenceLength(bytes, c.bytes.size(), i, codePoint, Surrogates::Invalid);
        // A length of 0 means that no valid sequence starts here; an encoded surrogate counts as
        // invalid too.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
#else
    (void)c;
    return true;
#endif
}

TEST_P(DisplayName, ShowsTheNameOneToOne) {
    const LookAlikeName& c = GetParam();
    if (!possibleHere(c))
        GTEST_SKIP() << "No Windows name holds bytes that are not UTF-8 or a backslash";
    const QString name = decodeName(c.bytes);
    EXPECT_EQ(displayName(name), QString(c.shown));
    // Only the shown copy changes.
    EXPECT_EQ(encodeName(name), c.bytes);
    // The isolated form is the shown form between the two marks, not the raw name between them.
    EXPECT_EQ(isolatedName(name), kIsolate + QString(c.shown) + kPop);
}

INSTANTIATE_TEST_SUITE_P(Names, DisplayName, ::testing::ValuesIn(test::lookAlikeNames()),
                         test::RowName());

TEST(DisplayNames, NoTwoNamesShowAlikeAndNoneHoldsAnInvisibleCharacter) {
    QSet<QString> seen;
    for (const LookAlikeName& c : test::lookAlikeNames()) {
        if (!possibleHere(c))
            continue;
        // Shown without isolation, so any format character found below comes from the name itself.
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

// The right-to-left override: "x", this mark and "gnp.j2l" would appear as "xl2j.png". Defined
// before kSentences, which is built from it.
const QString rlo(QChar(0x202E));

// Isolates made by isolatedName pass through, and the name inside is not escaped a second time. A
// closing mark without an opening one is escaped, and an open isolate gets its closing mark at the
// end.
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
#ifndef _WIN32
    // A name's byte that is not UTF-8: a Linux name alone can hold one.
    {"BadByteShowsEscaped", decodeName("caf\xe9"), "caf\\xe9"},
#endif
};

class DisplayText : public ::testing::TestWithParam<Sentence> {};

TEST_P(DisplayText, KeepsIsolatedNamesAndShowsTheRestOneToOne) {
    EXPECT_EQ(displayText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Sentences, DisplayText, ::testing::ValuesIn(kSentences), test::RowName());

} // namespace
} // namespace lumiver

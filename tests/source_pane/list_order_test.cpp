// SPDX-License-Identifier: GPL-3.0-or-later
// The order the lists show a folder's names in: case-insensitive, by each
// character's case folding; names that differ only by case keep one order
// among them (their code units); characters that are not letters stand where
// their codes put them; names that are not UTF-8 sort by their escaped bytes.
// The folder and file lists order alike.
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/list_contents.h"
#include "support/raw_files.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// Names made both as level files and as folders; each shown with its
// ".j2l" in the level list and as it is drawn in Dir1.
struct OrderCase {
    const char* name;
    // Raw bytes, in the order the lists show them.
    std::vector<QByteArray> shown;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class ListOrderTest : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override {
        root.addFile("start.j2l");
        root.addFolder("game");
        root.addFolder("game/folders");
        test::enterFolder(root.nativePath());
    }
    test::GameFolder root;
    test::RecordingServices recorder;
};

#if defined(_WIN32)
// Whether every name is one Windows can hold: its names are UTF-16.
bool allUtf16(const OrderCase& c) {
    return std::all_of(c.shown.begin(), c.shown.end(), [](const QByteArray& name) {
        return QString::fromUtf8(name).toUtf8() == name;
    });
}
#endif

TEST_P(ListOrderTest, FolderAndFileListsShowTheSameOrder) {
    const OrderCase& c = GetParam();
    std::vector<QByteArray> shown;
#if defined(_WIN32)
    if (!allUtf16(c))
        GTEST_SKIP() << "Windows holds no name that is not UTF-16";
    // Made in another order than shown: the order is the lists' own. Windows
    // compares names without case, so a name that one made before stands for
    // is left out, and the rest keep their order.
    for (auto it = c.shown.rbegin(); it != c.shown.rend(); ++it) {
        if (!test::makeFolder(root.nativePath() + "/game/folders/" + *it))
            continue;
        root.addFile("game/" + *it + ".j2l");
        shown.insert(shown.begin(), *it);
    }
#else
    shown = c.shown;
    // Made in another order than shown: the order is the lists' own.
    for (auto it = c.shown.rbegin(); it != c.shown.rend(); ++it) {
        root.addFile("game/" + *it + ".j2l");
        root.addFolder("game/folders/" + *it);
    }
#endif
    QStringList files, folders;
    for (const QByteArray& name : shown) {
        files << decodeName(name + ".j2l");
        folders << displayName(decodeName(name));
    }

    Form1& form = test::showForm1();
    test::openEntry(form.Dir1, "game");
    EXPECT_EQ(test::listedNames(form.Level), files);
    test::openEntry(form.Dir1, "folders");
    const QStringList rows = test::shownRows(form.Dir1);
    ASSERT_GE(rows.size(), folders.size());
    EXPECT_EQ(rows.mid(rows.size() - folders.size()), folders);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListOrderTest,
    ::testing::Values(
        OrderCase{"NamesDifferingOnlyByCaseUpperFirst", {"A", "a", "Bb", "bB", "bb"}},
        OrderCase{"PunctuationAmongLettersByItsCode", {"[x", "_x", "abc", "Zed", "~x"}},
        OrderCase{"DigitsAsCharactersNotNumbers", {"1", "10", "1a", "2", "9"}},
        OrderCase{"ShorterNameFirst", {"ab", "ABc", "abcd"}},
        OrderCase{"AccentedLettersFoldAfterAscii", {"eve", "Zulu", "\xc3\x89lan", "\xc3\xa9lan"}},
        // Sigma, final sigma and small sigma fold alike.
        OrderCase{"GreekSigmasFoldAlike", {"\xce\xa3", "\xcf\x82", "\xcf\x83"}},
        // The Kelvin sign folds to k.
        OrderCase{"KelvinSignFoldsToK", {"K", "k", "\xe2\x84\xaa", "L"}},
        // The sharp s folds to itself, not to "ss".
        OrderCase{"SharpSIsOneLetter",
                  {"STRASSE", "Strasse", "strasse",
                   "stra\xc3\x9f"
                   "e"}},
        // Deseret capital and small long i fold alike; a letter beyond the
        // first plane sorts before a fullwidth tilde, after Latin.
        OrderCase{"LettersBeyondTheFirstPlane",
                  {"a", "\xf0\x90\x90\x80", "\xf0\x90\x90\xa8", "\xef\xbd\x9e"}},
        // Bytes that are not UTF-8 stand as their escapes, after y with
        // diaeresis.
        OrderCase{"BytesThatAreNotUtf8", {"\xc3\xbf", "\xc0", "\xff", "\xff\xfe"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumiver

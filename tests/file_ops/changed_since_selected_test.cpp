// SPDX-License-Identifier: GPL-3.0-or-later
// Delete and Copy act only on the file whose details the selection showed.
// When another program has removed it, put another file under its name or
// swapped it for a link after the selection, nothing is deleted or copied,
// the user hears why, and the lists show the folder as it is now.

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::entriesOf;
using test::readBytes;

// What another program does to castle1.j2l between the selection and the
// click.
struct Change {
    const char* name;
    void (*make)(const QByteArray& folder);
    bool nameRemains; // castle1.j2l is still listed once the lists are read again
    bool makesALink = false;
};

#if defined(_WIN32)
// A link made under Wine (a Windows symbolic link over the Unix one) is not
// listed as a level, so the cases about links have nothing to select there.
constexpr const char* kLinksUnlisted =
    "a symbolic link made under Wine is not listed as a file; to be seen on Windows itself";
#endif

void replaceWith(const QByteArray& path, std::size_t size) {
    const QByteArray fresh = path + ".new";
    ASSERT_EQ(test::writeFileBytes(fresh, std::string(size, 'n')), "");
    ASSERT_TRUE(test::renameEntry(fresh, path));
}

const Change kChanges[] = {
    {"Removed",
     [](const QByteArray& folder) { ASSERT_TRUE(test::removeEntry(folder + "/castle1.j2l")); },
     false},
    // A new version saved as programs save: written beside it, renamed over.
    {"ReplacedByAnotherFile",
     [](const QByteArray& folder) { replaceWith(folder + "/castle1.j2l", 1500); }, true},
    // The same file, written again in place: its size and time tell.
    {"RewrittenInPlace",
     [](const QByteArray& folder) {
         ASSERT_EQ(test::appendFileBytes(folder + "/castle1.j2l", "more"), "");
     },
     true},
    // A link to a file the user never selected, in the selected file's place.
    {"SwappedForALink",
     [](const QByteArray& folder) {
         ASSERT_TRUE(test::renameEntry(folder + "/castle1.j2l", folder + "/.moved-away"));
         ASSERT_EQ(test::makeLink("../secret.txt", folder + "/castle1.j2l"), "");
     },
     true, true},
};

enum class Action { Delete, Copy };

void PrintTo(Action a, std::ostream* os) { *os << (a == Action::Delete ? "Delete" : "Copy"); }

using test::PrintTo;

class ChangedSinceSelected : public test::CaseFolderWithTrash,
                             public ::testing::WithParamInterface<std::tuple<Change, Action>> {
protected:
    void SetUp() override {
        CaseFolderWithTrash::SetUp();
        test::addFileAt(folder, "castle1.j2l", 1000);
        test::addFileAt(folder, "castle2.j2l", 2000);
        test::addFileAt(folder, "boss.mod", 700);
        ASSERT_TRUE(test::makeFolder(folder + "/dest"));
        // What the link leads to: beside the case folder, never to be copied.
        secret = folder.left(folder.lastIndexOf('/')) + "/secret.txt";
        test::addFileAt(secret.left(secret.lastIndexOf('/')), "secret.txt", 1000);
    }
    void TearDown() override {
        test::removeEntry(secret);
        CaseFolderWithTrash::TearDown();
    }

    // The window on the case folder; for a copy, the Copy Menu panel shows
    // its "dest" folder.
    Form1& showFor(Action action) {
        Form1& form = show();
        if (action == Action::Copy) {
            test::chooseMenu(form, "Copy Menu");
            test::openEntry(form.Dir2, decodeName(caseName));
            test::openEntry(form.Dir2, "dest");
            EXPECT_EQ(form.Text1.text(), test::shownFolder(folder + "/dest"));
        }
        return form;
    }

    static Label& labelFor(Form1& form, Action action) {
        return action == Action::Delete ? form.Label8 : form.Label20;
    }

    test::RecordingServices recorder;
    QByteArray secret;
};

TEST_P(ChangedSinceSelected, NothingIsDoneTheUserHearsWhyAndTheListsAreReadAgain) {
    const auto& [change, action] = GetParam();
#if defined(_WIN32)
    if (change.makesALink)
        GTEST_SKIP() << kLinksUnlisted;
#endif
    Form1& form = showFor(action);
    test::clickEntry(form.Music, "boss.mod");
    test::clickEntry(form.Level, "castle1.j2l");
    ASSERT_EQ(form.LevelName.text(), "castle1.j2l");
    ASSERT_EQ(form.Label15.caption(), "1 KB");
    change.make(folder);
    const auto disk = test::folderContents(folder);
    const test::FileBytes secretBytes = readBytes(secret);

    test::moveTo(labelFor(form, action));
    test::clickOn(labelFor(form, action));

    const QString notDone =
        action == Action::Delete ? "Nothing was deleted." : "Nothing was copied.";
    EXPECT_EQ(recorder.messages, QStringList{"The file '" + isolatedName("castle1.j2l") +
                                             "' has changed since it was selected. " + notDone});
    EXPECT_EQ(test::folderContents(folder), disk);
    EXPECT_EQ(readBytes(secret), secretBytes);
    EXPECT_EQ(entriesOf(folder + "/dest"), std::vector<QByteArray>{});
    EXPECT_EQ(entriesOf(trash() + "/files"), std::vector<QByteArray>{});
    // The folder as it is now, nothing selected.
    const QStringList levels =
        change.nameRemains ? QStringList{"castle1.j2l", "castle2.j2l"} : QStringList{"castle2.j2l"};
    EXPECT_EQ(test::viewOf(form.Level, form.LevelCount, form.LevelName, form.Label15),
              (test::KindView{levels, "", QString::number(levels.size()), "", ""}));
    EXPECT_EQ(form.MusicName.text(), "");
    EXPECT_EQ(form.Label14.caption(), "");
    EXPECT_EQ(form.MusicCount.caption(), "1");
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedSinceSelected,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::Values(Action::Delete, Action::Copy)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Action::Delete ? "ThenDelete"
                                                                               : "ThenCopy");
                         });

// A level that was a link when it was selected is still that link: Delete
// takes the link to the trash, Copy copies what it leads to.
class SelectedLink : public ChangedSinceSelected {};

TEST_F(SelectedLink, IsActedOnAsSelected) {
#if defined(_WIN32)
    GTEST_SKIP() << kLinksUnlisted;
#endif
    ASSERT_EQ(test::makeLink("castle2.j2l", folder + "/linked.j2l"), "");
    const test::FileBytes target = readBytes(folder + "/castle2.j2l");
    Form1& form = showFor(Action::Copy);
    test::clickEntry(form.Level, "linked.j2l");
    ASSERT_EQ(form.Label15.caption(), "2 KB");

    test::moveTo(form.Label20);
    test::clickOn(form.Label20);

    EXPECT_EQ(recorder.messages,
              QStringList{"File " + isolatedName("linked.j2l") + " was copied successfully."});
    EXPECT_EQ(readBytes(folder + "/dest/linked.j2l"), target);

    test::chooseMenu(form, "Quick Menu");
    test::clickEntry(form.Level, "linked.j2l");
    test::moveTo(form.Label8);
    test::clickOn(form.Label8);

    EXPECT_EQ(recorder.messages.size(), 1) << recorder.messages.join("|").toStdString();
#if !defined(_WIN32)
    struct stat st {};
    ASSERT_EQ(::lstat((trash() + "/files/linked.j2l").constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
#endif
    EXPECT_EQ(readBytes(folder + "/castle2.j2l"), target);
    EXPECT_EQ(form.LevelCount.caption(), "2");
}

} // namespace
} // namespace lumiver

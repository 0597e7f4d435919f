// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/look_alike_names.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::entriesOf;
using test::readBytes;

using test::LookAlikeName;

#if defined(_WIN32)
// Whether Windows can hold the name: UTF-8 (names are UTF-16 there), with no
// control character and none of the characters it reserves.
bool windowsCanHold(const QByteArray& name) {
    // Bytes that are not valid UTF-8 decode to U+FFFD, so encoding them again gives other bytes: a
    // lone 0xFF comes back as EF BF BD and the name is refused.
    if (QString::fromUtf8(name).toUtf8() != name)
        return false;
    // Where char is signed, the bytes of a multi-byte character are negative. Without the c >= 0
    // test they would count as below 0x20, and every non-ASCII name would be refused.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return (c >= 0 && c < 0x20) || std::strchr("\\/:*?\"<>|", c) != nullptr;
    });
}
#endif

// Level names that look alike when shown plainly, in one folder together
// (on Windows those it can hold).
const std::vector<LookAlikeName>& levelFiles() {
#if defined(_WIN32)
    // Built once on first use and kept for the whole run, because kLookAlikes below holds a
    // reference to it.
    static const std::vector<LookAlikeName> held = [] {
        std::vector<LookAlikeName> out;
        for (const LookAlikeName& l : test::lookAlikeLevelFiles()) {
            if (windowsCanHold(l.bytes))
                out.push_back(l);
        }
        return out;
    }();
    return held;
#else
    return test::lookAlikeLevelFiles();
#endif
}
// The order of these two matters: kCount is read through the reference, and globals in one source
// file are initialized from top to bottom.
const std::vector<LookAlikeName>& kLookAlikes = levelFiles();
const int kCount = int(kLookAlikes.size());

// Names in messages are tried with the one that would turn the text around.
const LookAlikeName& turning() { return test::lookAlikeName("RightToLeftOverride"); }

class LookAlikeFolder : public test::CaseFolderWithTrash {
protected:
    void SetUp() override {
        CaseFolderWithTrash::SetUp();
        // Each file gets its own size (100, 101, 102 and so on), so a copy taken from the wrong
        // look-alike differs in its bytes.
        int size = 100;
        for (const LookAlikeName& l : kLookAlikes)
            test::addFileAt(folder, l.bytes, size++);
    }

    // What the level list shows on the row of the file named `name`.
    static QString rowText(FileListBox& list, const QString& name) {
        // Two sources are compared here: list() gives the name that the program acts on, while the
        // view's model gives the text drawn on the same row.
        auto* view = static_cast<QListView*>(list.widget());
        for (int r = 0; r < list.listCount(); ++r) {
            if (list.list(r) == name)
                return view->model()->index(r, 0).data().toString();
        }
        return "<not listed>";
    }

    // Reads the line edit itself, since TextBox::text() gives the real name and not what the user
    // sees.
    static QString boxText(const TextBox& box) {
        return static_cast<QLineEdit*>(box.widget())->text();
    }
};

class LookAlikeNames : public LookAlikeFolder,
                       public ::testing::WithParamInterface<LookAlikeName> {};

TEST_P(LookAlikeNames, EachShowsAsItselfAndDeletingItRemovesExactlyIt) {
    const LookAlikeName& l = GetParam();
    const QString name = decodeName(l.bytes);
    test::RecordingServices recorder;
    Form1& form = show();
    ASSERT_EQ(form.Level.listCount(), kCount);
    QSet<QString> rows;
    // The set drops equal texts, so two rows that read the same leave it smaller than kCount.
    for (int r = 0; r < kCount; ++r)
        rows.insert(rowText(form.Level, form.Level.list(r)));
    EXPECT_EQ(rows.size(), kCount) << "two names show alike in the list";

    test::clickEntry(form.Level, name);

    EXPECT_EQ(rowText(form.Level, name), QString(l.shown));
    EXPECT_EQ(boxText(form.LevelName), QString(l.shown));
    EXPECT_EQ(form.LevelName.text(), name); // the name itself, for acting on

    test::moveTo(form.Label8);
    test::clickOn(form.Label8);

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    std::vector<QByteArray> expected;
    for (const LookAlikeName& other : kLookAlikes) {
        if (other.bytes != l.bytes)
            expected.push_back(other.bytes);
    }
    // The look-alike table has its own order; sorting by bytes allows a direct comparison with the
    // directory's entries.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(folder), expected);
    EXPECT_EQ(form.Level.listCount(), kCount - 1);
    EXPECT_EQ(form.LevelCount.caption(), QString::number(kCount - 1));
    // The trash must hold this one file under its original bytes, which shows that no look-alike
    // went with it or in its place.
    EXPECT_EQ(entriesOf(trash() + "/files"), std::vector<QByteArray>{l.bytes});
}

INSTANTIATE_TEST_SUITE_P(Names, LookAlikeNames, ::testing::ValuesIn(kLookAlikes), test::RowName());

// First strong isolate and pop directional isolate: text between them cannot change the direction
// of the text outside.
const QChar kIsolate(0x2068), kPop(0x2069);

// A name in a message stands in place: it cannot turn the sentence around it.
TEST_F(LookAlikeFolder, TheCopiedMessageShowsTheNameInPlace) {
    const LookAlikeName& l = turning();
    ASSERT_TRUE(test::makeFolder(folder + "/dest"));
    Form1& form = show();
    test::chooseMenu(form, "Copy Menu");
    test::openEntry(form.Dir2, decodeName(caseName));
    test::openEntry(form.Dir2, "dest");
    ASSERT_EQ(form.Text1.text(), test::shownFolder(folder + "/dest"));
    test::clickEntry(form.Level, decodeName(l.bytes));
    QString seen;
    // Arranged before the click, because a modal box would hold up the click until answered. If no
    // box appears, seen stays empty and the checks below fail.
    test::answerNextMessageBox(&seen);

    test::moveTo(form.Label20);
    test::clickOn(form.Label20);

    EXPECT_FALSE(seen.contains(QChar(0x202E))) << seen.toStdString();
    EXPECT_TRUE(seen.startsWith("File ")) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QString(l.shown))) << seen.toStdString();
    EXPECT_TRUE(seen.endsWith(" was copied successfully.")) << seen.toStdString();
    // The message shows the readable form, but the copy on disk must keep the raw name and the
    // same contents.
    EXPECT_EQ(readBytes(folder + "/dest/" + l.bytes), readBytes(folder + "/" + l.bytes));
}

TEST_F(LookAlikeFolder, AFailedDeletionNamesTheFileIsolatedAndAsShown) {
    const LookAlikeName& l = turning();
    Form1& form = show();
    test::clickEntry(form.Level, decodeName(l.bytes));
    // Removed behind the window's back after the click, so the selection still names a file that
    // no longer exists.
    ASSERT_TRUE(test::removeEntry(folder + "/" + l.bytes));
    QString seen;
    test::answerNextMessageBox(&seen);

    test::moveTo(form.Label8);
    test::clickOn(form.Label8);

    EXPECT_EQ(seen, QString("The file '") + kIsolate + QString(l.shown) + kPop +
                        "' has changed since it was selected. Nothing was deleted.");
    EXPECT_FALSE(seen.contains(QChar(0x202E))) << seen.toStdString();
    // Nothing was deleted by the program, yet the count drops by one: the list must reflect the
    // folder as it is after the failed attempt.
    EXPECT_EQ(form.Level.listCount(), kCount - 1);
}

} // namespace
} // namespace lumiver

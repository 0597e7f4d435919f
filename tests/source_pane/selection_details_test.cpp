// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QLocale>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "platform/system/file_names.h"
#include "platform/toolkit/application.h"
#include "source_pane/selection_details.h"
#include "support/fixtures.h"
#include "support/raw_files.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;

// Checks the name box and size label that go with each of the three file lists. The window tests
// make files of known length in a temporary folder, enter it, show the form, select entries by
// mouse, key or helper, and read the controls back as a Details pair. The files come before the
// form is shown, because a list keeps the entries it has read. sizeText is also checked alone,
// without a window. Most fixtures' state is the folder and a recorder whose messages must stay
// empty when a size cannot be found.
QListView* viewOf(Control& list) { return static_cast<QListView*>(list.widget()); }

// A file of `size` bytes that takes no room on disk.
void addSparseFile(GameFolder& folder, const QByteArray& name, qint64 size) {
    // Made empty, then stretched by resize, so the 3221225472-byte case needs no data written. A
    // failed ASSERT here leaves this helper only; the calling test goes on.
    const QByteArray path = folder.addFile(name, 0);
    QFile file(decodeName(path));
    ASSERT_TRUE(file.resize(size)) << file.errorString().toStdString();
}

// Name box and size label of one kind.
struct Details {
    // The name is kept as the text box holds it, not in its displayed form, so that it can be
    // compared with a decoded file name. Both fields empty stands for a kind with nothing
    // selected.
    QString name, size;
    bool operator==(const Details&) const = default;
};

// GoogleTest prints a failed comparison through this operator, which it finds because it stands in
// the namespace of Details. displayName is applied here only, so the comparison itself still sees
// the real name.
std::ostream& operator<<(std::ostream& out, const Details& d) {
    return out << "{'" << displayName(d.name).toStdString() << "', '" << d.size.toStdString()
               << "'}";
}

// The label numbers run against the order of the lists: 15 is the level size, 14 the music size
// and 13 the tileset size.
Details levelDetails(Form1& form) { return {form.LevelName.text(), form.Label15.caption()}; }
Details musicDetails(Form1& form) { return {form.MusicName.text(), form.Label14.caption()}; }
Details tilesetDetails(Form1& form) { return {form.TileName.text(), form.Label13.caption()}; }

// A kilobyte is 1000 bytes here, not 1024: 40960 gives 40.96, not 40. Up to three decimals are
// shown and trailing zeros dropped, so 12300 gives 12.3 and 5000 gives 5. The rows around
// 2147483647 cross the signed 32-bit limit, and INT64_MAX has more digits than a double holds
// exactly, so a size worked out in floating point would fail there.
TEST(SizeText, IsTheExactDecimalKilobytes) {
    const struct {
        std::int64_t length;
        const char* text;
    } cases[] = {
        {0, "0 KB"},
        {1, "0.001 KB"},
        {10, "0.01 KB"},
        {999, "0.999 KB"},
        {1000, "1 KB"},
        {1001, "1.001 KB"},
        {1010, "1.01 KB"},
        {5000, "5 KB"},
        {12300, "12.3 KB"},
        {12345, "12.345 KB"},
        {40960, "40.96 KB"},
        {2147483647, "2147483.647 KB"},
        {2147483648, "2147483.648 KB"},
        {3221225472, "3221225.472 KB"},
        {INT64_MAX, "9223372036854775.807 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(sizeText(c.length), c.text);
    }
    // Only the decimal sign changes with the locale. A whole number of kilobytes has none, so 5000
    // reads the same as before.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(sizeText(12345), "12,345 KB");
    EXPECT_EQ(sizeText(5000), "5 KB");
    EXPECT_EQ(sizeText(1), "0,001 KB");
    // The default locale belongs to the whole process; put back so that the comma does not outlast
    // this test.
    QLocale::setDefault(QLocale::c());
}

class SelectionDetailsTest : public ::testing::Test {
protected:
    // Called by the tests themselves rather than from a SetUp, so that each can fill the folder
    // first.
    void enter() { test::enterFolder(folder.nativePath()); }
    GameFolder folder;
    test::RecordingServices recorder;
};

TEST_F(SelectionDetailsTest, ClickShowsNameAndSize) {
    const struct {
        const char* name;
        qint64 size;
        bool sparse;
        const char* shown;
    } cases[] = {
        {"empty.j2l", 0, false, "0 KB"},          {"one.j2l", 1, false, "0.001 KB"},
        {"almost.j2l", 999, false, "0.999 KB"},   {"five.j2l", 5000, false, "5 KB"},
        {"tenths.j2l", 12300, false, "12.3 KB"},  {"exact.j2l", 12345, false, "12.345 KB"},
        {"binary.J2L", 40960, false, "40.96 KB"}, {"huge.j2l", 3221225472, true, "3221225.472 KB"},
    };
    // Only the row marked sparse is stretched; the others are written at full length. The capitals
    // in binary.J2L also check that the list takes an extension in either case.
    for (const auto& c : cases) {
        if (c.sparse)
            addSparseFile(folder, c.name, c.size);
        else
            folder.addFile(c.name, c.size);
    }
    enter();
    Form1& form = test::showForm1();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::selectFile(form.Level, c.name);
        EXPECT_EQ(levelDetails(form), (Details{c.name, c.shown}));
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SelectionDetailsTest, SizeUsesTheUsersDecimalSeparator) {
    // Set before the form is shown, so the labels are filled under the German locale from the
    // start.
    QLocale::setDefault(QLocale(QLocale::German));
    folder.addFile("exact.j2l", 12345);
    folder.addFile("whole.j2l", 5000);
    enter();
    Form1& form = test::showForm1();
    test::selectFile(form.Level, "exact.j2l");
    EXPECT_EQ(form.Label15.caption(), "12,345 KB");
    test::selectFile(form.Level, "whole.j2l");
    EXPECT_EQ(form.Label15.caption(), "5 KB");
}

// Removes a file made outside a temporary folder, whatever the test's outcome.
struct RemoveOnExit {
    QByteArray path;
    ~RemoveOnExit() { test::removeEntry(path); }
};

TEST_F(SelectionDetailsTest, FileInTheRootIsFoundThroughTheDoubledSeparator) {
    // The process id keeps two runs at the same time from using one name in the shared root.
    const QByteArray name =
        "lumiver-selection-" + QByteArray::number(QCoreApplication::applicationPid()) + ".j2l";
    // The root of the drive the temporary folders are on: "/", or "c:\".
    const QString root = normalizeDirectory(rootOf(folder.path()));
    const QByteArray path = encodeName(root) + name;
    // writeFileBytes returns an error text, empty when it worked, so any text here means the root
    // refused the file.
    if (!test::writeFileBytes(path, std::string(4321, 'x'), 0644, true).empty())
        GTEST_SKIP() << "cannot write into the root; the doubled separator is covered below";
    // Declared only once the file exists: the skip above has nothing to remove, while a failed
    // ASSERT below still runs the destructor.
    RemoveOnExit cleanup{path};
    enter();
    Form1& form = test::showForm1();
    test::openEntry(form.Dir1, root);
    // The root already ends in a separator, and the directory text adds another: "/" becomes "//".
    // This is the doubled form the size must be found through.
    ASSERT_EQ(form.Text4.text(), root + kSeparator);
    test::selectFile(form.Level, QString::fromLatin1(name));
    EXPECT_EQ(levelDetails(form), (Details{QString::fromLatin1(name), "4.321 KB"}));
}

// Where "/" cannot be written: the same path shape, a directory text ending in
// a doubled separator, over a temporary folder. No user input leads there
// outside a drive root, so the directory text alone is written.
TEST_F(SelectionDetailsTest, DoubledSeparatorInTheDirectoryTextIsTakenAsOne) {
    folder.addFile("a.j2l", 10);
    folder.addFile("b.j2l", 2345);
    enter();
    Form1& form = test::showForm1();
    // Focus in the list first: leaving Dir1 would rewrite the directory text.
    test::selectFile(form.Level, "a.j2l");
    // Only the text changes; the list still shows the folder's files. The 2345 bytes of b.j2l must
    // then be found with this text in place.
    form.Text4.setText(folder.path() + "//");
    test::selectFile(form.Level, "b.j2l");
    EXPECT_EQ(levelDetails(form), (Details{"b.j2l", "2.345 KB"}));
}

TEST_F(SelectionDetailsTest, KindsAreIndependentAndTheNextSelectionReplaces) {
    folder.addFile("a.j2l", 100);
    folder.addFile("b.j2l", 2000);
    folder.addFile("song.xm", 3000);
    folder.addFile("tune.it", 3500);
    folder.addFile("set.j2t", 4000);
    enter();
    Form1& form = test::showForm1();
    const Details none;
    // Each row holds what all three kinds show after its step, so the expected state builds up.
    // Selecting b.j2l turns the level from 0.1 KB to 2 KB while song.xm and set.j2t stay as the
    // steps before left them.
    const struct {
        FileListBox Form1::*list;
        const char* name;
        Details level, music, tileset;
    } steps[] = {
        {&Form1::Level, "a.j2l", {"a.j2l", "0.1 KB"}, none, none},
        {&Form1::Music, "song.xm", {"a.j2l", "0.1 KB"}, {"song.xm", "3 KB"}, none},
        {&Form1::Tileset, "set.j2t", {"a.j2l", "0.1 KB"}, {"song.xm", "3 KB"}, {"set.j2t", "4 KB"}},
        {&Form1::Level, "b.j2l", {"b.j2l", "2 KB"}, {"song.xm", "3 KB"}, {"set.j2t", "4 KB"}},
        {&Form1::Music, "tune.it", {"b.j2l", "2 KB"}, {"tune.it", "3.5 KB"}, {"set.j2t", "4 KB"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        test::selectFile(form.*s.list, s.name);
        EXPECT_EQ(levelDetails(form), s.level);
        EXPECT_EQ(musicDetails(form), s.music);
        EXPECT_EQ(tilesetDetails(form), s.tileset);
    }
}

TEST_F(SelectionDetailsTest, SelectionSurvivesMovesFocusAndKeysAndGoesWithTheFolder) {
    folder.addFile("a.j2l", 1500);
    folder.addFile("song.mod", 2500);
    folder.addFolder("sub");
    folder.addFile("sub/other.j2l", 10);
    enter();
    Form1& form = test::showForm1();
    test::selectFile(form.Level, "a.j2l");
    test::selectFile(form.Music, "song.mod");
    const Details level{"a.j2l", "1.5 KB"}, music{"song.mod", "2.5 KB"};

    QListView* dir = viewOf(form.Dir1);
    // Run in this order on one form, with the same checks after each; the traced index tells which
    // event broke the selection.
    const std::function<void()> events[] = {
        [&] { test::moveToSurface(form, 4390, 1000); },
        [&] { test::moveToSurface(form, 4390, 1200); },
        [&] { test::moveTo(form.Dir1); },
        [&] { QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, QPoint(20, 5)); },
        [&] { QTest::keyClick(dir, Qt::Key_Down); },
        [&] { QTest::keyClick(dir, Qt::Key_Up); },
        [&] { test::focusOn(form.Level); },
        [&] { test::focusOn(form.Dir1); },
    };
    for (size_t i = 0; i < std::size(events); ++i) {
        SCOPED_TRACE(i);
        events[i]();
        EXPECT_EQ(levelDetails(form), level);
        EXPECT_EQ(musicDetails(form), music);
        EXPECT_EQ(form.Level.fileName(), "a.j2l");
    }
    // Confirms that the clicks and keys above only moved within Dir1 and opened nothing. The
    // details emptied below are then the work of opening "sub".
    ASSERT_EQ(form.Dir1.path(), folder.path());

    // "sub" has a level file of its own, but nothing is selected in it yet, so all three kinds go
    // blank.
    test::openEntry(form.Dir1, "sub");
    for (const Details& d : {levelDetails(form), musicDetails(form), tilesetDetails(form)})
        EXPECT_EQ(d, Details{});
    EXPECT_EQ(form.Level.fileName(), "");
}

TEST_F(SelectionDetailsTest, ArrowKeysUpdateAtEveryStep) {
    const struct {
        const char* name;
        qint64 size;
        const char* shown;
    } files[] = {
        {"a.j2l", 1, "0.001 KB"}, {"b.j2l", 20, "0.02 KB"},      {"c.j2l", 300, "0.3 KB"},
        {"d.j2l", 4000, "4 KB"},  {"e.j2l", 50005, "50.005 KB"},
    };
    for (const auto& f : files)
        folder.addFile(f.name, f.size);
    enter();
    Form1& form = test::showForm1();
    QListView* view = viewOf(form.Level);
    test::focusOn(form.Level);
    // With nothing selected, the first Down lands on row 0. The names are in alphabetical order,
    // so a row number is also the index into files.
    const int down[] = {0, 1, 2, 3, 4};
    for (int row : down) {
        SCOPED_TRACE(row);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(levelDetails(form), (Details{files[row].name, files[row].shown}));
    }
    // Starts at 3 because the walk down ended on row 4.
    const int up[] = {3, 2, 1, 0};
    for (int row : up) {
        SCOPED_TRACE(row);
        QTest::keyClick(view, Qt::Key_Up);
        EXPECT_EQ(levelDetails(form), (Details{files[row].name, files[row].shown}));
    }
    // Jumps from row 0 to the last row without stopping between, so the details must come from
    // where the key lands.
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(levelDetails(form), (Details{files[4].name, files[4].shown}));
}

// A name that is not UTF-8, or that holds a newline, must find its own file
// and not the one its shown form names.
TEST_F(SelectionDetailsTest, AwkwardNamesNameTheirOwnFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows holds no name that is not UTF-16 or that holds a newline";
#endif
    // The sizes all differ, so a mix-up of two names shows. If \xff were decoded to the
    // replacement character, the first row would find the second file and read 0.777 KB instead of
    // 1.234 KB.
    const struct {
        QByteArray name;
        qint64 size;
        const char* shown;
    } files[] = {
        {"bad\xff.j2l", 1234, "1.234 KB"},
        {"bad\xef\xbf\xbd.j2l", 777, "0.777 KB"}, // what a lossy decoding would name
        {"half\xc3.j2l", 4242, "4.242 KB"},
        {"new\nline.j2l", 2500, "2.5 KB"},
        {"new line.j2l", 100, "0.1 KB"},
    };
    for (const auto& f : files)
        folder.addFile(f.name, f.size);
    enter();
    Form1& form = test::showForm1();
    ASSERT_EQ(form.Level.listCount(), int(std::size(files)));
    for (const auto& f : files) {
        const QString name = decodeName(f.name);
        SCOPED_TRACE(displayName(name).toStdString());
        test::selectFile(form.Level, name);
        EXPECT_EQ(levelDetails(form), (Details{name, f.shown}));
        // Encoding the box's text must give back the file's exact bytes, even where the name is
        // not UTF-8.
        EXPECT_EQ(encodeName(form.LevelName.text()), f.name);
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SelectionDetailsTest, FileThatWentAwayShowsNoSizeAndNoMessage) {
    folder.addFile("keep.j2l", 5000);
    folder.addFile("gone.j2l", 3000);
    folder.addFile("moved.j2l", 3000);
    enter();
    Form1& form = test::showForm1();
    const QByteArray dir = folder.nativePath() + "/";
    const struct {
        const char* name;
        std::function<void()> takeAway;
    } cases[] = {
        {"gone.j2l", [&] { ASSERT_TRUE(test::removeEntry(dir + "gone.j2l")); }},
        {"moved.j2l",
         [&] { ASSERT_TRUE(test::renameEntry(dir + "moved.j2l", dir + "moved2.j2l")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts "5 KB" in the label first. Without it the second case would start from the blank
        // left by the first and could pass with the label never cleared.
        test::selectFile(form.Level, "keep.j2l");
        ASSERT_EQ(form.Label15.caption(), "5 KB");
        // Taken away after the list was read, so the entry is still there to select. Its name is
        // then shown, with a blank size.
        c.takeAway();
        test::selectFile(form.Level, c.name);
        EXPECT_EQ(levelDetails(form), (Details{c.name, ""}));
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_FALSE(Application::hasEnded());
    EXPECT_TRUE(form.topLevel()->isVisible());
}

// The lists raise Click only on an entry; should one come with nothing
// selected, the folder itself must not be measured as if it were the file.
TEST_F(SelectionDetailsTest, ClickWithNothingSelectedShowsNoSize) {
    folder.addFile("a.j2l", 1500);
    enter();
    Form1& form = test::showForm1();
    test::selectFile(form.Level, "a.j2l");
    // Reading the list again drops the selection but leaves the entry, so the handler called below
    // finds an empty file name.
    form.Level.refresh();
    ASSERT_EQ(form.Level.fileName(), "");
    Level_Click(form);
    EXPECT_EQ(levelDetails(form), Details{});
}

} // namespace
} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#if !defined(_WIN32)
#include "support/tmpfs.h"
#endif
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;
using test::showCopyMenu;

const QString kFailed = "File Already Exists - Permission Denied";

// The name stands isolated in the sentence, so that it cannot reorder it.
QString copiedMessage(const QString& name) {
    return "File " + isolatedName(name) + " was copied successfully.";
}

// One copy action of the Copy Menu panel and the kind it copies.
struct CopyRow {
    const char* label;
    Label Form1::*action;
    FileListBox Form1::*list;
    TextBox Form1::*name;
    Label Form1::*size;
    const char* message;
    QByteArray file; // a file of the kind in the game folder
};

const CopyRow kRows[] = {
    {"Music", &Form1::Label18, &Form1::Music, &Form1::MusicName, &Form1::Label14,
     "Please Select A Music File First", "tune.xm"},
    {"Tileset", &Form1::Label19, &Form1::Tileset, &Form1::TileName, &Form1::Label13,
     "Please Select A Tileset File First", "jungle.j2t"},
    {"Level", &Form1::Label20, &Form1::Level, &Form1::LevelName, &Form1::Label15,
     "Please Select A Level File First", "castle.j2l"},
};

const CopyRow& rowOf(FileListBox Form1::*list) {
    return *std::find_if(std::begin(kRows), std::end(kRows),
                         [&](const CopyRow& r) { return r.list == list; });
}

void PrintTo(const CopyRow& r, std::ostream* os) { *os << r.label; }

void selectIn(Form1& form, const CopyRow& r, const QString& name) {
    test::selectFile(form.*r.list, form.*r.name, name);
}

// The window on the current folder, its "dest" folder chosen with real
// double-clicks as the destination.
Form1& showCopyingToDest() {
    Form1& form = test::showCopyMenu();
    test::openEntry(form.Dir2, "dest");
    return form;
}

void hover(Form1& form, const CopyRow& r) { test::moveTo(form.*r.action); }
void click(Form1& form, const CopyRow& r) { test::clickOn(form.*r.action); }

#if !defined(_WIN32)
struct stat statOf(const QByteArray& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.constData(), &st), 0) << path.constData() << ": " << std::strerror(errno);
    return st;
}
#endif

// The game folder holds one file of each kind, a folder to copy into and a
// folder that already holds files of the same names with other contents.
class CopyTest : public ::testing::TestWithParam<CopyRow> {
protected:
    void SetUp() override {
        for (const CopyRow& r : kRows)
            folder.addFile(r.file, 3000 + r.file.size());
        dest = folder.addFolder("dest");
        full = folder.addFolder("full");
        for (const CopyRow& r : kRows)
            test::addFileAt(full, r.file, 77);
        test::enterFolder(folder.nativePath());
    }

    GameFolder folder;
    QByteArray dest, full;
    test::RecordingServices recorder;
};

TEST_P(CopyTest, WithoutASelectionTheRowsMessageAndNothingCopied) {
    const CopyRow& r = GetParam();
    Form1& form = showCopyMenu();
    test::openEntry(form.Dir2, "dest");
    for (const CopyRow& other : kRows) {
        if (other.list != r.list)
            selectIn(form, other, decodeName(other.file));
    }
    hover(form, r);
    const test::WindowView before = test::viewOf(form);
    const auto source = test::folderContents(folder.nativePath());

    click(form, r);

    EXPECT_EQ(recorder.messages, QStringList{r.message});
    EXPECT_EQ(test::entriesOf(dest), std::vector<QByteArray>{});
    EXPECT_EQ(test::folderContents(folder.nativePath()), source);
    EXPECT_EQ(test::viewOf(form), before);
}

TEST_P(CopyTest, AtStartUpTheDestinationIsTheSourceAndTheFileStaysIntact) {
    const CopyRow& r = GetParam();
    Form1& form = showCopyMenu();
    ASSERT_EQ(form.Text1.text(), form.Text4.text());
    selectIn(form, r, decodeName(r.file));
    hover(form, r);
    const test::WindowView before = test::viewOf(form);
    const auto source = test::folderContents(folder.nativePath());

    click(form, r);

    EXPECT_EQ(recorder.messages, QStringList{kFailed});
    EXPECT_EQ(test::folderContents(folder.nativePath()), source);
    EXPECT_EQ(test::viewOf(form), before);
}

TEST_P(CopyTest, AFileOfTheSameNameInTheDestinationIsKeptIntact) {
    const CopyRow& r = GetParam();
    Form1& form = showCopyMenu();
    test::openEntry(form.Dir2, "full");
    ASSERT_EQ(form.Text1.text(), test::shownFolder(full));
    selectIn(form, r, decodeName(r.file));
    const auto there = test::folderContents(full);
    const auto source = test::folderContents(folder.nativePath());

    click(form, r);

    EXPECT_EQ(recorder.messages, QStringList{kFailed});
    EXPECT_EQ(test::folderContents(full), there);
    EXPECT_EQ(test::folderContents(folder.nativePath()), source);
}

TEST_P(CopyTest, IntoAnEmptyFolderGivesTheSameFileAndChangesNothingInTheWindow) {
    const CopyRow& r = GetParam();
    const QByteArray source = folder.nativePath() + "/" + r.file;
#if !defined(_WIN32)
    ASSERT_EQ(::chmod(source.constData(), 0640), 0);
    const struct timespec times[2] = {{987654321, 123456789}, {987654000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.constData(), times, 0), 0);
#else
    {
        QFile file(decodeName(source));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(987654000987),
                                     QFileDevice::FileModificationTime));
    }
#endif
    const QByteArray other = folder.addFolder("other");

    Form1& form = showCopyMenu();
    test::openEntry(form.Dir2, "dest");
    ASSERT_EQ(form.Text1.text(), test::shownFolder(dest));
    for (const CopyRow& row : kRows)
        selectIn(form, row, decodeName(row.file));
    hover(form, r);
    const test::WindowView before = test::viewOf(form);

    click(form, r);

    EXPECT_EQ(recorder.messages, QStringList{copiedMessage(decodeName(r.file))});
    EXPECT_EQ(test::entriesOf(dest), std::vector<QByteArray>{r.file});
    EXPECT_EQ(test::readBytes(dest + "/" + r.file), test::readBytes(source));
#if !defined(_WIN32)
    const struct stat from = statOf(source), to = statOf(dest + "/" + r.file);
    EXPECT_EQ(to.st_mode, from.st_mode);
    EXPECT_EQ(to.st_mtim.tv_sec, from.st_mtim.tv_sec);
    EXPECT_EQ(to.st_mtim.tv_nsec, from.st_mtim.tv_nsec);
#else
    EXPECT_EQ(test::modifiedNs(dest + "/" + r.file), test::modifiedNs(source));
#endif
    EXPECT_EQ(test::viewOf(form), before);

    // The name box keeps the name: the same file can go to another folder,
    // and a second copy to the first folder is refused.
    recorder.messages.clear();
    click(form, r);
    EXPECT_EQ(recorder.messages, QStringList{kFailed});
    // Up to the game folder and down into its other subfolder.
    test::openEntry(form.Dir2, QDir(folder.path()).dirName());
    test::openEntry(form.Dir2, "other");
    ASSERT_EQ(form.Dir2.path(), test::shownPath(other));
    recorder.messages.clear();
    click(form, r);
    EXPECT_EQ(recorder.messages, QStringList{copiedMessage(decodeName(r.file))});
    EXPECT_EQ(test::readBytes(other + "/" + r.file), test::readBytes(source));
}

INSTANTIATE_TEST_SUITE_P(Rows, CopyTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.label); });

// Ways a copy fails. A refusal gets the one failure message, any other cause
// names the file, the destination and the system's reason; nothing is left
// under the target's name or as a temporary file, every other file is as it
// was, and the window is unchanged.
struct FailureSetup {
    GameFolder& folder;
    QByteArray dest; // the folder Dir2 is moved to
#if !defined(_WIN32)
    std::optional<test::TmpfsMount> mount;
#endif
    std::string skip; // set by `arrange` when the machine cannot do it
};

struct CopyFailure {
    const char* name;
    int row;         // index into kRows
    QByteArray file; // the file selected and copied
    // Before the window opens.
    std::function<void(FailureSetup&)> arrange;
    // After Dir2 shows the destination and the file is selected.
    std::function<void(FailureSetup&)> beforeClick;
    // The reason the message gives after the file and destination; none:
    // the one failure message.
    std::string reason = {};
};

using test::PrintTo;

const CopyFailure kFailures[] = {
    {"DestinationRemovedAfterItWasChosen",
     2,
     "castle.j2l",
     {},
     [](FailureSetup& s) { ASSERT_TRUE(QDir().rmdir(decodeName(s.dest))); },
     std::strerror(ENOENT)},
#if !defined(_WIN32)
    // Mode bits, a read-only tmpfs, a FIFO, a small tmpfs: Linux only.
    {"ReadOnlyDestination",
     1,
     "jungle.j2t",
     [](FailureSetup& s) {
         if (!test::runningAsRoot()) {
             ASSERT_EQ(::chmod(s.dest.constData(), 0555), 0);
             return;
         }
         // Root writes through folder permissions; a read-only medium stops it.
         s.mount.emplace(s.dest, "size=1m");
         if (!s.mount->ok()) {
             s.skip = "root ignores folder permissions, and " + s.mount->why();
             return;
         }
         if (!s.mount->makeReadOnly())
             s.skip = s.mount->why();
     },
     {}},
    {"FifoNamedLikeAMusicFile",
     0,
     "stream.xm",
     [](FailureSetup& s) {
         // Opening it for reading would wait for a writer that never comes.
         ASSERT_EQ(::mkfifo((s.folder.nativePath() + "/stream.xm").constData(), 0644), 0);
     },
     {},
     "a pipe, not a regular file"},
    {"DiskFillsUpDuringTheCopy",
     2,
     "huge.j2l",
     [](FailureSetup& s) {
         s.folder.addFile("huge.j2l", 4 << 20);
         s.mount.emplace(s.dest, "size=256k");
         if (!s.mount->ok())
             s.skip = "a small disk to fill needs a tmpfs: " + s.mount->why();
     },
     {},
     std::strerror(ENOSPC)},
#endif
};

class CopyFailureTest : public ::testing::TestWithParam<CopyFailure> {
protected:
    void SetUp() override {
        for (const CopyRow& r : kRows)
            folder.addFile(r.file, 3000);
        test::enterFolder(folder.nativePath());
    }
    void TearDown() override {
#if !defined(_WIN32)
        // A read-only folder must become removable again.
        ::chmod(setup.dest.constData(), 0755);
#endif
    }

    GameFolder folder;
#if !defined(_WIN32)
    FailureSetup setup{folder, folder.addFolder("dest"), std::nullopt, {}};
#else
    FailureSetup setup{folder, folder.addFolder("dest"), {}};
#endif
    test::RecordingServices recorder;
};

TEST_P(CopyFailureTest, OneMessageNothingLeftBehindNothingElseChanged) {
    const CopyFailure& f = GetParam();
    const CopyRow& r = kRows[f.row];
    if (f.arrange) {
        f.arrange(setup);
        if (HasFatalFailure())
            return;
    }
    if (!setup.skip.empty())
        GTEST_SKIP() << setup.skip;

    Form1& form = showCopyingToDest();
    ASSERT_EQ(form.Text1.text(), test::shownFolder(setup.dest));
    selectIn(form, r, decodeName(f.file));
    if (f.beforeClick) {
        f.beforeClick(setup);
        if (HasFatalFailure())
            return;
    }
    hover(form, r);
    const test::WindowView before = test::viewOf(form);
    const auto source = test::folderContents(folder.nativePath());
    const auto target = test::folderContents(setup.dest);
    const bool destExisted = test::folderExists(setup.dest);

    click(form, r);

    if (f.reason.empty()) {
        EXPECT_EQ(recorder.messages, QStringList{kFailed});
    } else {
        ASSERT_EQ(recorder.messages.size(), 1);
        const QString message = recorder.messages.front();
        EXPECT_TRUE(message.startsWith("Cannot copy '" + isolatedName(decodeName(f.file)) +
                                       "' to '" + isolatedName(form.Text1.text()) + "': "))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromStdString(f.reason))) << message.toStdString();
    }
    EXPECT_EQ(test::folderContents(setup.dest), target);
    EXPECT_EQ(test::folderExists(setup.dest), destExisted);
    EXPECT_FALSE(test::readBytes(setup.dest + "/" + f.file).readable);
    EXPECT_EQ(test::folderContents(folder.nativePath()), source);
    EXPECT_EQ(test::viewOf(form), before);
}

INSTANTIATE_TEST_SUITE_P(Causes, CopyFailureTest, ::testing::ValuesIn(kFailures), test::RowName());

// Names a shell, a wildcard or a lossy decoding would get wrong: each is
// copied as the exact entry the list shows, and only it.
TEST(CopyOddNames, EachNameCopiesExactlyItsOwnFile) {
    GameFolder folder;
    test::addOddNames(folder);
    const QByteArray dest = folder.addFolder("dest");
    test::enterFolder(folder.nativePath());
    test::RecordingServices recorder;
    Form1& form = showCopyingToDest();
    ASSERT_EQ(form.Dir2.path(), test::shownPath(dest));
    const auto source = test::folderContents(folder.nativePath());

    std::vector<QByteArray> copied;
    for (const test::OddName& o : test::kOddNames) {
        SCOPED_TRACE(testing::Message() << "name " << o.name.toPercentEncoding().constData());
        const CopyRow& r = rowOf(o.list);
        selectIn(form, r, decodeName(o.name));
        recorder.messages.clear();
        click(form, r);
        EXPECT_EQ(recorder.messages, QStringList{copiedMessage(decodeName(o.name))});
        copied.push_back(o.name);
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(test::entriesOf(dest), copied);
        EXPECT_EQ(test::readBytes(dest + "/" + o.name),
                  test::readBytes(folder.nativePath() + "/" + o.name));
    }
    EXPECT_EQ(test::folderContents(folder.nativePath()), source);
    EXPECT_FALSE(folder.exists("pwned"));
}

// A name that holds direction controls or a right-to-left script stands
// between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE in the success
// message, so the words around it keep their order.
struct IsolatedNameRow {
    const char* label;
    QByteArray level; // the file's name on disk
    QString shown;    // how the name reads inside the message
};

void PrintTo(const IsolatedNameRow& r, std::ostream* os) { *os << r.label; }

class CopiedNameIsolation : public ::testing::TestWithParam<IsolatedNameRow> {};

TEST_P(CopiedNameIsolation, TheSuccessMessageHoldsTheNameBetweenIsolateMarks) {
    const IsolatedNameRow& r = GetParam();
    GameFolder folder;
    folder.addFile(r.level, 321);
    const QByteArray dest = folder.addFolder("dest");
    test::enterFolder(folder.nativePath());
    test::RecordingServices recorder;
    Form1& form = showCopyingToDest();
    selectIn(form, kRows[2], decodeName(r.level));

    click(form, kRows[2]);

    ASSERT_EQ(recorder.messages.size(), 1);
    const QString expected =
        QString("File ") + QChar(0x2068) + r.shown + QChar(0x2069) + " was copied successfully.";
    EXPECT_EQ(recorder.messages.front(), expected);
    EXPECT_EQ(test::readBytes(dest + "/" + r.level),
              test::readBytes(folder.nativePath() + "/" + r.level));
}

INSTANTIATE_TEST_SUITE_P(
    Names, CopiedNameIsolation,
    ::testing::Values(IsolatedNameRow{"RightToLeftOverride", "x\xe2\x80\xaegnp.j2l",
                                      QStringLiteral("x\\u{202E}gnp.j2l")},
                      IsolatedNameRow{"HebrewName", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.j2l",
                                      QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.j2l")}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <string>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "platform/system/workers.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/long_work.h"
#include "support/copy_steps.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/progress_dialog.h"
#include "support/raw_files.h"
#include "support/user_input.h"
#include "support/waiting.h"
#include "windows/form1.h"

#ifndef _WIN32
#include "support/tmpfs.h"
#endif

namespace lumiver {
namespace {

// One copy action of the Copy Menu panel and the file of its kind.
struct CopyRow {
    const char* name;
    Label Form1::*action;
    FileListBox Form1::*list;
    TextBox Form1::*nameBox;
    QByteArray file;
};

using test::PrintTo;

const CopyRow kCopyRows[] = {
    {"Music", &Form1::Label18, &Form1::Music, &Form1::MusicName, "tune.xm"},
    {"Tileset", &Form1::Label19, &Form1::Tileset, &Form1::TileName, "jungle.j2t"},
    {"Level", &Form1::Label20, &Form1::Level, &Form1::LevelName, "castle.j2l"},
};

constexpr qint64 kFileSize = qint64(3) << 20;

// One game folder for every case of a run (the program reads its current
// folder once), with a file of each kind and a folder to copy into.
test::GameFolder& gameFolder() {
    static test::GameFolder folder;
    static const bool filled = [] {
        for (const CopyRow& r : kCopyRows)
            folder.addFile(r.file, kFileSize);
        folder.addFolder("dest");
        folder.addFolder("sub");
        return true;
    }();
    (void)filled;
    return folder;
}

QByteArray destination() { return gameFolder().nativePath() + "/dest"; }

// The main window over the game folder, and a copy that waits at a gate
// after its first chunk: the test acts while the copy is under way. The
// gate is shared with the copy, which a Cancel leaves to end alone.
class LongWorkWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::enterFolder(gameFolder().nativePath()); }
    void TearDown() override {
        gate->open();
        EXPECT_TRUE(test::waitUntil([] { return workersIdle(); }));
        // Copies a case made must not meet the next case.
        for (const QByteArray& name : test::entriesOf(destination()))
            test::removeEntry(destination() + "/" + name);
    }

    Form1& showCopyMenu() {
        Form1& form = test::showForm1();
        if (form.Dir1.path() != normalizeDirectory(gameFolder().path()))
            form.Dir1.openFolder(gameFolder().path());
        if (!form.Picture1.visible())
            test::chooseMenu(form, "Copy Menu");
        test::openEntry(form.Dir2, "dest");
        EXPECT_EQ(form.Text1.text(), normalizeDirectory(decodeName(destination())) + kSeparator);
        return form;
    }

    test::RecordingServices recorder;
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    const test::CopyChunkStep step{[gate = gate](std::int64_t) { gate->pass(); }};
};

class LongCopyTest : public LongWorkWindowTest, public ::testing::WithParamInterface<CopyRow> {};

// Cancel returns while the copy is still in its chunk; the copy, left to end
// alone, takes what it wrote with it, and nothing is said.
TEST_P(LongCopyTest, CancelLeavesNothingInTheDestinationAndSaysNothing) {
    const CopyRow& r = GetParam();
    Form1& form = showCopyMenu();
    test::selectFile(form.*r.list, decodeName(r.file));
    ASSERT_EQ((form.*r.nameBox).text(), decodeName(r.file));
    const auto source = test::folderContents(gameFolder().nativePath());
    const test::WindowView before = test::viewOf(form);

    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            EXPECT_TRUE(test::waitUntil([&] { return gate->reached(); }));
            EXPECT_TRUE(test::waitUntil([&] {
                return test::progressText(dialog).contains("of 3.1 MB");
            })) << test::progressText(dialog).toStdString();
            EXPECT_TRUE(test::progressText(dialog).contains(isolatedName(decodeName(r.file))))
                << test::progressText(dialog).toStdString();
            QPushButton* cancel = test::cancelButton(dialog);
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
        &shown);
    test::clickOn(form.*r.action);

    EXPECT_TRUE(shown);
    EXPECT_FALSE(gate->opened()) << "the click ended only when the copy did";
    EXPECT_EQ(recorder.messages, QStringList{});
    EXPECT_EQ(test::viewOf(form), before);
    gate->open();
    EXPECT_TRUE(test::waitUntil([] { return workersIdle(); }));
    EXPECT_EQ(test::entriesOf(destination()), std::vector<QByteArray>{});
    EXPECT_EQ(test::folderContents(gameFolder().nativePath()), source);
}

TEST_P(LongCopyTest, ACopyLeftToRunEndsWithTheFileCopied) {
    const CopyRow& r = GetParam();
    Form1& form = showCopyMenu();
    test::selectFile(form.*r.list, decodeName(r.file));

    bool shown = false;
    test::whenProgressShows([&](QProgressDialog&) { gate->open(); }, &shown);
    test::clickOn(form.*r.action);

    EXPECT_TRUE(shown);
    EXPECT_EQ(recorder.messages, QStringList{"File " + isolatedName(decodeName(r.file)) +
                                             " was copied successfully."});
    EXPECT_EQ(test::entriesOf(destination()), std::vector<QByteArray>{r.file});
    EXPECT_EQ(test::readBytes(destination() + "/" + r.file),
              test::readBytes(gameFolder().nativePath() + "/" + r.file));
}

// Between file systems the copy reads and writes in small steps; Cancel
// stops it there as well, and the unfinished file goes with it.
TEST_F(LongWorkWindowTest, CancelOfACopyToAnotherFileSystemLeavesNothingThere) {
#ifdef _WIN32
    GTEST_SKIP() << "the other file system is a tmpfs mounted for the case, which only Linux has";
#else
    const QByteArray other = gameFolder().nativePath() + "/other";
    if (!test::folderExists(other)) {
        ASSERT_TRUE(test::makeFolder(other));
    }
    test::TmpfsMount mount(other, "size=16m");
    if (!mount.ok())
        GTEST_SKIP() << mount.why();
    const CopyRow& r = kCopyRows[2];
    Form1& form = showCopyMenu();
    form.Dir2.openFolder(decodeName(other));
    ASSERT_EQ(form.Text1.text(), decodeName(other) + "/");
    test::selectFile(form.*r.list, decodeName(r.file));
    auto firstChunk = std::make_shared<std::atomic<std::int64_t>>(0);
    test::onCopyChunk([gate = gate, firstChunk](std::int64_t copied) {
        if (*firstChunk == 0)
            *firstChunk = copied;
        gate->pass();
    });

    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            EXPECT_TRUE(test::waitUntil([&] { return gate->reached(); }));
            QTest::mouseClick(test::cancelButton(dialog), Qt::LeftButton);
        },
        &shown);
    test::clickOn(form.*r.action);

    EXPECT_TRUE(shown);
    EXPECT_EQ(recorder.messages, QStringList{});
    gate->open();
    EXPECT_TRUE(test::waitUntil([] { return workersIdle(); }));
    EXPECT_LT(firstChunk->load(), kFileSize) << "the copy went in one step";
    EXPECT_EQ(test::entriesOf(other), std::vector<QByteArray>{});
    form.Dir2.openFolder(decodeName(destination()));
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, LongCopyTest, ::testing::ValuesIn(kCopyRows), test::RowName());

// The window manager asks the window to close during a copy: the copy is
// cancelled as Cancel would, nothing is left in the destination, and the
// program quits.
TEST_F(LongWorkWindowTest, ACloseRequestDuringACopyCancelsItAndQuits) {
    const CopyRow& r = kCopyRows[2];
    Form1& form = showCopyMenu();
    test::selectFile(form.*r.list, decodeName(r.file));
    test::whenProgressShows([&](QProgressDialog&) {
        EXPECT_TRUE(test::waitUntil([&] { return gate->reached(); }));
        form.topLevel()->close();
    });
    test::clickOn(form.*r.action);

    EXPECT_TRUE(test::waitUntil([] { return Application::hasEnded(); }));
    EXPECT_EQ(recorder.messages, QStringList{});
    gate->open();
    EXPECT_TRUE(test::waitUntil([] { return workersIdle(); }));
    EXPECT_EQ(test::entriesOf(destination()), std::vector<QByteArray>{});
}

// Return and the space bar, the keys that press a focused button, typed on
// the dialog of a copy: the copy goes on to its end.
TEST_F(LongWorkWindowTest, ReturnAndSpaceDuringACopyDoNotCancelIt) {
    const CopyRow& r = kCopyRows[2];
    Form1& form = showCopyMenu();
    test::selectFile(form.*r.list, decodeName(r.file));
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            EXPECT_TRUE(test::waitUntil([&] { return gate->reached(); }));
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
                QTest::keyClick(&dialog, key);
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog.isVisible());
            gate->open();
        },
        &shown);
    test::clickOn(form.*r.action);

    EXPECT_TRUE(shown);
    EXPECT_EQ(recorder.messages, QStringList{"File " + isolatedName(decodeName(r.file)) +
                                             " was copied successfully."});
    EXPECT_EQ(test::entriesOf(destination()), std::vector<QByteArray>{r.file});
}

} // namespace
} // namespace lumiver

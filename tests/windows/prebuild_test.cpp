// SPDX-License-Identifier: GPL-3.0-or-later
// Form1 is built while the splash waits, and created only at the hand-over:
// nothing reads the game folder before it, and what the folder holds at the
// hand-over is what the window lists, with or without the building ahead.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/system/file_names.h"
#include "platform/toolkit/application.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "windows/form1.h"
#include "windows/frm_splash.h"

#ifndef _WIN32
#include "support/folder_opens.h"
#endif

namespace lumiver {
namespace {

// Form1's frame window, when it has been built (loaded or not).
QWidget* builtMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->windowTitle() == "Lumiver - Easter Edition '01")
            return w;
    }
    return nullptr;
}

// How often a folder is read, as inotify counts it; Windows has no such
// count, and there the checks of it are left out.
class FolderReadings {
public:
#ifdef _WIN32
    explicit FolderReadings(const QByteArray&) {}
#else
    explicit FolderReadings(const QByteArray& folder) : opens_(folder) {}
#endif
    // That the folder was read `times` since the last look.
    void expect(int times, const char* why = "") {
#ifdef _WIN32
        (void)times;
        (void)why;
#else
        EXPECT_EQ(opens_.take(), times) << why;
#endif
    }

private:
#ifndef _WIN32
    test::FolderOpens opens_;
#endif
};

class PrebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.addFile("castle.j2l", 10);
        test::enterFolder(folder.nativePath());
    }

    // The splash as the program opens it, its ticks given by the test.
    frmSplash& open() {
        frmSplash& splash = frmSplash::get();
        splash.Timer1.setEnabled(false);
        splash.setVisible(true);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(splash.topLevel()));
        return splash;
    }
    // `times` ticks; with `idle`, the event loop runs after each, as between
    // real ticks, which is when Form1 is built ahead.
    static void tick(frmSplash& splash, int times, bool idle) {
        for (int i = 0; i < times; ++i) {
            splash.Timer1.tick();
            if (idle)
                QTest::qWait(1);
        }
    }

    // A hundred thousand files in some cases.
    test::GameFolder folder{test::Medium::Memory};
    test::RecordingServices recorder;
};

TEST_F(PrebuildTest, BuiltWhileTheSplashWaitsAndReadingOnlyAtTheHandOver) {
    FolderReadings readings(folder.nativePath());
    frmSplash& splash = open();
    tick(splash, 10, true);
    QWidget* built = builtMainWindow();
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(built->isVisible());
    EXPECT_EQ(Form1::existing(), nullptr);
    EXPECT_TRUE(splash.visible());

    // Files that come during the splash, after the building, are listed.
    folder.addFile("added.j2l", 10);
    folder.addFile("added.it", 10);
    folder.addFile("added.j2t", 10);
    tick(splash, 35, true);
    ASSERT_EQ(splash.HScroll1.value(), 45);
    readings.expect(0, "the game folder was read before the hand-over");

    tick(splash, 1, false);
    Form1* form = Form1::existing();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->topLevel(), built);
    EXPECT_TRUE(form->visible());
    EXPECT_FALSE(splash.visible());
    // The hidden splash keeps no native window or drawing memory.
    QTRY_VERIFY(splash.topLevel()->windowHandle() == nullptr);
    EXPECT_EQ(form->Level.listCount(), 2);
    EXPECT_EQ(form->Level.list(0), "added.j2l");
    EXPECT_EQ(form->LevelCount.caption(), "2");
    EXPECT_EQ(form->MusicCount.caption(), "1");
    EXPECT_EQ(form->TileCount.caption(), "1");
    EXPECT_EQ(form->Dir1.path(), folder.path());
    EXPECT_EQ(form->Text4.text(), folder.path() + kSeparator);
    // One reading of the folder serves the two directory lists and the
    // three file lists, and shows that the start folder can be read.
    readings.expect(1);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

struct KeyCase {
    const char* name;
    int ticksBefore;
    bool builtBefore;
};
using test::PrintTo;

class PrebuildKeyTest : public PrebuildTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PrebuildKeyTest, AKeyEndsTheProgramWithoutEverCreatingTheMainWindow) {
    const KeyCase& c = GetParam();
    FolderReadings readings(folder.nativePath());
    frmSplash& splash = open();
    tick(splash, c.ticksBefore, true);
    ASSERT_EQ(builtMainWindow() != nullptr, c.builtBefore);
    QTest::keyClick(splash.topLevel()->windowHandle(), Qt::Key_A);
    EXPECT_TRUE(Application::hasEnded());
    QTest::qWait(300);
    EXPECT_EQ(Form1::existing(), nullptr);
    EXPECT_EQ(frmSplash::existing(), nullptr);
    EXPECT_EQ(builtMainWindow() != nullptr, c.builtBefore);
    if (QWidget* built = builtMainWindow()) {
        EXPECT_FALSE(built->isVisible());
    }
    readings.expect(0);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, PrebuildKeyTest,
                         ::testing::Values(KeyCase{"BeforeTheBuilding", 2, false},
                                           KeyCase{"AfterTheBuilding", 10, true}),
                         test::RowName());

// What happens to the folder between the building and the hand-over; the
// window at the hand-over is the same with the building ahead as without.
struct HandOverCase {
    const char* name;
    bool buildAhead;
    void (*meanwhile)(test::GameFolder& folder);
    int levels, music;
    // At most: the start folder that cannot be read is said after the window
    // loads, once in a run of the program (so not again when a case before
    // this one in the same test program said it already).
    int messages;
};
void removeTheFolder(test::GameFolder& folder) {
    ASSERT_TRUE(test::removeEntry(folder.nativePath() + "/castle.j2l"));
    ASSERT_TRUE(QDir().rmdir(folder.path()));
}

// A hundred thousand files, one in ten a level, one in ten a music file.
void fillTheFolder(test::GameFolder& folder) {
    for (int i = 0; i < 100000; ++i) {
        const char* ext = i % 10 == 0 ? ".j2l" : i % 10 == 1 ? ".xm" : ".txt";
        const QByteArray name = folder.nativePath() + "/f" + QByteArray::number(i) + ext;
        ASSERT_EQ(test::writeFileBytes(name, {}), "") << name.constData();
    }
}

class PrebuildHandOverTest : public PrebuildTest,
                             public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(PrebuildHandOverTest, TheWindowShowsTheFolderAsItIsAtTheHandOver) {
    const HandOverCase& c = GetParam();
#ifdef _WIN32
    if (c.meanwhile == removeTheFolder)
        GTEST_SKIP() << "Windows keeps a process's working folder from being removed";
    if (c.meanwhile == fillTheFolder)
        GTEST_SKIP() << "a hundred thousand files made and read under Wine outlast the case's time";
#endif
    const QString path = folder.path();
    frmSplash& splash = open();
    tick(splash, 10, c.buildAhead);
    ASSERT_EQ(builtMainWindow() != nullptr, c.buildAhead);
    c.meanwhile(folder);
    tick(splash, 36, c.buildAhead);
    Form1* form = Form1::existing();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->topLevel()));
    EXPECT_FALSE(splash.visible());
    EXPECT_EQ(form->Dir1.path(), path);
    EXPECT_EQ(form->Level.listCount(), c.levels);
    EXPECT_EQ(form->LevelCount.caption(), QString::number(c.levels));
    EXPECT_EQ(form->MusicCount.caption(), QString::number(c.music));
    EXPECT_EQ(form->Text4.text(), path + kSeparator);
    EXPECT_EQ(form->Text1.text(), path + kSeparator);
    QTest::qWait(50);
    EXPECT_FALSE(Application::hasEnded());
    EXPECT_LE(recorder.messages.size(), c.messages) << recorder.messages.join("|").toStdString();
    if (!recorder.messages.isEmpty()) {
        EXPECT_TRUE(recorder.messages.front().contains("The folder the program was started in"))
            << recorder.messages.front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrebuildHandOverTest,
    ::testing::Values(HandOverCase{"FolderGoneBuiltAhead", true, removeTheFolder, 0, 0, 1},
                      HandOverCase{"FolderGoneBuiltAtTheHandOver", false, removeTheFolder, 0, 0, 1},
                      HandOverCase{"HundredThousandFilesBuiltAhead", true, fillTheFolder, 10001,
                                   10000, 0},
                      HandOverCase{"HundredThousandFilesBuiltAtTheHandOver", false, fillTheFolder,
                                   10001, 10000, 0}),
    test::RowName());

} // namespace
} // namespace lumiver

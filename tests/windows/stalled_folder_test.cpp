// SPDX-License-Identifier: GPL-3.0-or-later
// The window over a folder whose file system stops answering (a share, a
// sleeping disk): a FUSE file system that holds the calls the case names.
// Whatever the user does there, the window keeps painting, the progress
// dialog comes with Cancel, Cancel returns while the call is still held,
// and the window shows exactly what it showed before the step. The work
// left to end alone, once the file system answers again, changes nothing.
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "platform/system/workers.h"
#include "support/fixtures.h"
#include "support/list_contents.h"
#include "support/printing.h"
#include "support/progress_dialog.h"
#include "support/stalling_fs.h"
#include "support/stand_ins.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Everything the window shows, the directory lists' rows included.
struct Shown {
    test::WindowView view;
    QStringList dir1, dir2;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << s.view << "\nDir1 " << displayName(s.dir1.join(",")).toStdString() << "\nDir2 "
              << displayName(s.dir2.join(",")).toStdString();
}

Shown shownBy(Form1& form) {
    return {test::viewOf(form), test::shownRows(form.Dir1), test::shownRows(form.Dir2)};
}

// The start folder holds the share's mount point and a destination; the
// share serves a game folder with a file of each kind, a subfolder and a
// stand-in for JCS. The drive lists know the start folder and the share.
class StalledFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.addFolder("dest");
        root.addFile("start.j2l", 3000);
        share = root.addFolder("share");
        game.addFile("castle.j2l", 4096);
        game.addFile("tune.xm", 100);
        game.addFile("jungle.j2t", 100);
        game.addFolder("sub");
        game.addFile("sub/deep.j2l", 100);
        ASSERT_TRUE(test::writeStandIn(game.nativePath() + "/JCS", "JCS", records.nativePath()));
        fs = std::make_unique<test::StallingFs>(game.nativePath(), share);
        if (!fs->ok())
            GTEST_SKIP() << fs->why();
        drives.entries = {Volume{root.path(), {}, true}, Volume{decodeName(share), "SHARE", true}};
        test::enterFolder(root.nativePath());
    }

    void TearDown() override {
        if (!fs || !fs->ok())
            return;
        fs->release();
        // The work left to end alone ends once the share answers.
        EXPECT_TRUE(QTest::qWaitFor([] { return workersIdle(); }, 20000));
        fs.reset();
    }

    // The window on the share, opened as the user opens it.
    Form1& showShare() {
        Form1& form = test::showForm1();
        test::openEntry(form.Dir1, "share");
        EXPECT_EQ(form.Dir1.path(), decodeName(share));
        EXPECT_EQ(form.Level.listCount(), 1);
        return form;
    }

public:
    QByteArray inGame(const char* name) const { return game.nativePath() + "/" + name; }

    test::GameFolder root, game, records;
    QByteArray share;
    std::unique_ptr<test::StallingFs> fs;
    test::TestVolumeTable drives;
    test::RecordingServices recorder;
};

// The drives the window knows: the start folder's and the share's.
struct Drives {
    QString start, share;
};

struct StallCase {
    const char* name;
    // Sets the stage on the window showing the share, before anything stalls.
    std::function<void(Form1&, const Drives&)> prepare;
    // What stops answering.
    std::function<void(test::StallingFs&)> stall;
    // The user's step that waits for the share.
    std::function<void(Form1&, const Drives&)> act;
    // What the work left to end alone left behind, once it has ended.
    std::function<void(StalledFolderTest&, Form1&)> afterwards;
};

using test::PrintTo;

void selectCastle(Form1& form, const Drives&) {
    test::selectFile(form.Level, form.LevelName, form.Label15, "castle.j2l");
}

bool fileThere(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

class StalledStep : public StalledFolderTest, public ::testing::WithParamInterface<StallCase> {};

const StallCase kStallCases[] = {
    {"OpenAFolder",
     {},
     [](test::StallingFs& fs) { fs.stall("opendir", "/sub"); },
     [](Form1& form, const Drives&) { test::openEntry(form.Dir1, "sub"); },
     {}},
    // The destination list, on the start folder, opens the share.
    {"OpenADestinationFolder",
     [](Form1& form, const Drives&) { test::chooseMenu(form, "Copy Menu"); },
     [](test::StallingFs& fs) { fs.stall("opendir", "/"); },
     [](Form1& form, const Drives&) { test::openEntry(form.Dir2, "share"); },
     {}},
    // Back on the start folder's drive with a level of its own selected,
    // the user picks the share's drive: its size label empties first.
    {"ChangeTheDrive",
     [](Form1& form, const Drives& drives) {
         test::pickDrive(form.Drive1, drives.start);
         test::selectFile(form.Level, form.LevelName, form.Label15, "start.j2l");
     },
     [](test::StallingFs& fs) { fs.stall("opendir", "/"); },
     [](Form1& form, const Drives& drives) {
         test::pickDrive(form.Drive1, drives.share + " [SHARE]");
     },
     {}},
    {"SelectAFile",
     {},
     [](test::StallingFs& fs) { fs.stall("getattr", "/castle.j2l"); },
     [](Form1& form, const Drives&) { test::clickEntry(form.Level, "castle.j2l"); },
     {}},
    {"LaunchLevelInJcs", selectCastle, [](test::StallingFs& fs) { fs.stall("opendir", "/"); },
     [](Form1& form, const Drives&) { test::clickOn(form.Label1); },
     [](StalledFolderTest& t, Form1& form) {
         // The file system's server is a child of the test: the stand-in's
         // record, not the children, says whether anything started.
         EXPECT_EQ(test::describe(test::takeRuns(t.records.nativePath())),
                   std::vector<std::string>{});
         // The same click once the share answers starts the editor.
         test::clickOn(form.Label1);
         EXPECT_TRUE(QTest::qWaitFor(
             [&] { return test::describe(test::takeRuns(t.records.nativePath())).size() == 1; }));
     }},
    {"CopyALevel",
     [](Form1& form, const Drives& drives) {
         selectCastle(form, drives);
         test::chooseMenu(form, "Copy Menu");
         test::openEntry(form.Dir2, "dest");
     },
     [](test::StallingFs& fs) { fs.stall("read", "/castle.j2l"); },
     [](Form1& form, const Drives&) { test::clickOn(form.Label20); },
     [](StalledFolderTest& t, Form1&) {
         EXPECT_EQ(test::entriesOf(t.root.nativePath() + "/dest"), std::vector<QByteArray>{});
     }},
    {"DeleteALevel", selectCastle, [](test::StallingFs& fs) { fs.stall("getattr", "/castle.j2l"); },
     [](Form1& form, const Drives&) { test::clickOn(form.Label8); },
     [](StalledFolderTest& t, Form1&) {
         EXPECT_TRUE(fileThere(t.inGame("castle.j2l"))) << "the cancelled delete went on";
     }},
};

TEST_P(StalledStep, PaintsOffersCancelAndCancelShowsWhatWasShownBefore) {
    const StallCase& c = GetParam();
    Form1& form = showShare();
    const Drives drives{root.path(), decodeName(share)};
    if (c.prepare)
        c.prepare(form, drives);
    const Shown before = shownBy(form);
    PaintCounter counter(form.surface());
    c.stall(*fs);

    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            // The worker is held in the file system, not somewhere of ours.
            EXPECT_TRUE(QTest::qWaitFor([&] { return fs->held() > 0; }));
            const int paints = counter.paints;
            form.surface()->update();
            EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > paints; }))
                << "the window did not paint while it waited";
            QPushButton* cancel = test::cancelButton(dialog);
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
        &shown);
    c.act(form, drives);

    EXPECT_TRUE(shown) << "no progress dialog came";
    EXPECT_GT(fs->held(), 0) << "the step ended only when the file system answered";
    EXPECT_EQ(shownBy(form), before);
    EXPECT_EQ(recorder.messages, QStringList{});

    fs->release();
    EXPECT_TRUE(QTest::qWaitFor([] { return workersIdle(); }, 20000));
    EXPECT_EQ(shownBy(form), before) << "the work left alone changed the window";
    if (c.afterwards)
        c.afterwards(*this, form);
}

INSTANTIATE_TEST_SUITE_P(Steps, StalledStep, ::testing::ValuesIn(kStallCases), test::RowName());

// Started in a folder that does not answer: Cancel opens the window on that
// folder with empty lists, and one message says the folder did not answer.
TEST_F(StalledFolderTest, AStartFolderThatDoesNotAnswerOpensEmptyWithOneMessage) {
    test::enterFolder(share);
    // Its opening, not its reading: a held reading would also hold every
    // look-up of a name in it, the process's own included (a folder being
    // read is locked), and the test's tools look names up in the working
    // folder.
    fs->stall("opendir", "/");
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return fs->held() > 0; }));
            QTest::mouseClick(test::cancelButton(dialog), Qt::LeftButton);
        },
        &shown);
    Form1& form = test::showForm1();

    EXPECT_TRUE(shown);
    EXPECT_EQ(form.Dir1.path(), decodeName(share));
    EXPECT_EQ(form.Text4.text(), decodeName(share) + "/");
    for (FileListBox* list : {&form.Level, &form.Music, &form.Tileset}) {
        EXPECT_EQ(list->path(), decodeName(share));
        EXPECT_EQ(list->listCount(), 0);
    }
    EXPECT_EQ(form.LevelCount.caption(), "0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.messages.isEmpty(); }));
    QTest::qWait(100);
    ASSERT_EQ(recorder.messages.size(), 1) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(recorder.messages[0], "The folder " + isolatedName(decodeName(share)) +
                                        " did not answer, so the lists show nothing of it. Open "
                                        "it again to read it once it answers.");
    // Out of the share before it goes.
    test::enterFolder(root.nativePath());
}

} // namespace
} // namespace lumiver

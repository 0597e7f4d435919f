// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/system/file_names.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/units.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/test_environment.h"
#include "support/user_input.h"
#include "windows/form1.h"
#include "windows/form1_events.h"
#include "windows/kinds.h"

namespace lumiver {
namespace {

using test::GameFolder;

// A folder as the directory texts show it, ending in the separator.
QString shown(const QString& folder) { return folder + kSeparator; }

// Grabs the whole surface for each call, child controls included, and reads one pixel of it. The
// point is given in twips and converted here, so a row can use the design's own units. A point
// outside the picture gives an invalid colour, not a neighbouring one.
QColor pixelAt(Form1& form, int xTwips, int yTwips) {
    const QImage shot = form.surface()->grab().toImage();
    return shot.pixelColor(twipsToPixels(xTwips), twipsToPixels(yTwips));
}

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The extensions mix upper and lower case, so the counts hold only if kinds are matched
        // whatever the case. The text file and the dot file are there to be left out: three levels
        // and two music files remain, and no tileset.
        for (const char* name : {"castle1.j2l", "CASTLE2.J2L", "Medivo.J2l", "song.XM", "boss.mod",
                                 "readme.txt", ".hidden.j2l"})
            folder.addFile(name, 10);
        folder.addFolder("sub");
        // The window is expected to start in the current folder, so this has to come before a test
        // shows the form.
        test::enterFolder(folder.nativePath());
    }
    GameFolder folder;
    test::RecordingServices recorder;
};

TEST_F(Form1Test, StartsWithCountsAndTextsOfTheStartingFolder) {
    Form1& form = test::showForm1();
    EXPECT_EQ(form.LevelCount.caption(), "3");
    EXPECT_EQ(form.MusicCount.caption(), "2");
    EXPECT_EQ(form.TileCount.caption(), "0");
    EXPECT_EQ(form.Text4.text(), shown(folder.path()));
    EXPECT_EQ(form.Text1.text(), shown(folder.path()));
    EXPECT_EQ(form.Text2.text(), "");
    // Each group holds pointers to members of the form, so one loop reaches the name box and size
    // label of every kind in the table.
    for (const KindGroup& group : kKinds) {
        EXPECT_EQ((form.*group.name).text(), "");
        EXPECT_EQ((form.*group.size).caption(), "");
    }
    EXPECT_EQ(QApplication::focusWidget(), form.Dir1.widget());
    // Lists sort without regard to case. By plain character codes "CASTLE2.J2L" would come first,
    // as "C" is 0x43 and "c" is 0x63.
    EXPECT_EQ(form.Level.list(0), "castle1.j2l");
    EXPECT_EQ(form.Level.list(1), "CASTLE2.J2L");
    EXPECT_FALSE(form.Picture1.visible());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(Form1Test, WindowSettings) {
    Form1& form = test::showForm1();
    EXPECT_EQ(form.caption(), "Lumiver - Easter Edition '01");
    EXPECT_EQ(form.surface()->size(), QSize(441, 297));
    const Qt::WindowFlags flags = form.topLevel()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal smallest and largest sizes mean that the window cannot be resized.
    EXPECT_EQ(form.topLevel()->minimumSize(), form.topLevel()->maximumSize());
}

// A root already ends in a separator and the text adds one more, so "/" is shown as "//". Other
// folders end in a single one.
TEST_F(Form1Test, RootFolderGivesDoubledSeparator) {
    // The root of the drive the temporary folders are on: "/", or "c:\".
    const QString root = normalizeDirectory(rootOf(folder.path()));
    Form1& form = test::showForm1();
    QListView* view = static_cast<QListView*>(form.Dir1.widget());
    // Row 0 of the directory list is the root. visualRect() answers in the viewport's coordinates,
    // so the click goes to the viewport, not to the view itself.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_EQ(form.Dir1.path(), root);
    EXPECT_EQ(form.Text4.text(), shown(root));
}

TEST_F(Form1Test, RepointingAtTheShownFolderReadsNothing) {
    Form1& form = test::showForm1();
    test::focusOn(form.Level);
    QTest::keyClick(form.Level.widget(), Qt::Key_Down);
    ASSERT_EQ(form.Level.fileName(), "castle1.j2l");
    // Added after the lists were read: the count tells from here on whether the folder has been
    // read again, 3 if not and 4 if so.
    folder.addFile("late.j2l", 1);

    test::focusOn(form.Dir1);
    QTest::keyClick(form.Dir1.widget(), Qt::Key_Down); // key events re-point
    EXPECT_EQ(form.Level.listCount(), 3);
    EXPECT_EQ(form.LevelCount.caption(), "3");
    EXPECT_EQ(form.Level.fileName(), "castle1.j2l");

    test::openEntry(form.Dir1, "sub");
    EXPECT_EQ(form.LevelCount.caption(), "0");
    EXPECT_EQ(form.Text4.text(), shown(test::platformPath(folder.path() + "/sub")));
    // The last part of the path is the folder's own name, as "games" is of "/tmp/games". Opening
    // that entry goes from "sub" back up, which is a real change of folder: the lists are read,
    // the late file is counted and the selection is dropped.
    test::openEntry(form.Dir1, folder.path().section(kSeparator, -1));
    EXPECT_EQ(form.LevelCount.caption(), "4");
    EXPECT_EQ(form.Level.fileName(), "");
}

TEST_F(Form1Test, OpeningAFolderClearsTheSelectionDetails) {
    Form1& form = test::showForm1();
    test::selectFile(form.Level, "castle1.j2l");
    // Without a size shown first, the empty caption expected at the end would prove nothing.
    ASSERT_NE(form.Label15.caption(), "");
    test::openEntry(form.Dir1, "sub");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_EQ(form.Label15.caption(), "");
}

TEST_F(Form1Test, DoubleClickOpensAFolderButASingleClickDoesNot) {
    Form1& form = test::showForm1();
    QListView* view = static_cast<QListView*>(form.Dir1.widget());
    QModelIndex sub;
    // The row is looked up by its text because folders above this one have rows too, so its number
    // depends on where the temporary folder lies.
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        if (view->model()->index(r, 0).data().toString() == "sub")
            sub = view->model()->index(r, 0);
    }
    ASSERT_TRUE(sub.isValid());
    const QPoint at = view->visualRect(sub).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.Dir1.path(), folder.path());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.Dir1.path(), test::platformPath(folder.path() + "/sub"));
    EXPECT_EQ(form.Text4.text(), shown(test::platformPath(folder.path() + "/sub")));
}

// The colour the design gives at points of the window, exactly; each row
// names what the point shows.
enum class Panels { Quick, Copy, CopyThenQuick };

struct ColourPoint {
    const char* name;
    Panels panels; // the panels shown, in order, before the point is read
    int xTwips, yTwips;
    QColor colour;
};

using test::PrintTo;

// Form1Test is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class RenderedColours : public Form1Test, public ::testing::WithParamInterface<ColourPoint> {};

TEST_P(RenderedColours, ThePointHasTheDesignsColour) {
    const ColourPoint& p = GetParam();
    Form1& form = test::showForm1();
    // The form starts with the Quick panel, so those rows choose nothing. CopyThenQuick passes
    // both conditions and goes there and back, while Copy stops after the first.
    if (p.panels != Panels::Quick)
        test::chooseMenu(form, "Copy Menu");
    if (p.panels == Panels::CopyThenQuick)
        test::chooseMenu(form, "Quick Menu");
    // Only the Copy rows may end with the panel visible. Checked first, so that a menu that did
    // not work is not reported as a wrong colour.
    ASSERT_EQ(form.Picture1.visible(), p.panels == Panels::Copy);
    EXPECT_EQ(pixelAt(form, p.xTwips, p.yTwips), p.colour);
    if (p.panels == Panels::CopyThenQuick) {
        EXPECT_EQ(form.Label1.caption(), "Launch Level In JCS");
    }
}

const QColor kWindowBack(255, 128, 255);
const QColor kPanelBack(192, 192, 255);

// The two backgrounds differ in red and green, so a point tells panel from window. Line1 at 4440
// is read under both menus and the panel at 4470, just beside it, which pins the panel's left
// edge. The last row reads the first row's point again after the panel has come and gone.
INSTANTIATE_TEST_SUITE_P(
    Points, RenderedColours,
    ::testing::Values(
        ColourPoint{"WindowBackgroundUnderTheQuickMenu", Panels::Quick, 4500, 4300, kWindowBack},
        ColourPoint{"Line1", Panels::Quick, 4440, 2000, QColor(0, 0, 0)},
        ColourPoint{"Text4", Panels::Quick, 300, 1950, QColor(255, 192, 255)},
        ColourPoint{"TilesetList", Panels::Quick, 700, 2900, QColor(255, 192, 255)},
        ColourPoint{"TileName", Panels::Quick, 200, 3990, QColor(255, 0, 255)},
        ColourPoint{"CopyMenuPanelAtItsLeftEdge", Panels::Copy, 4470, 300, kPanelBack},
        ColourPoint{"CopyMenuPanelAtItsRightEdge", Panels::Copy, 6590, 2000, kPanelBack},
        ColourPoint{"CopyMenuPanelBelowTheDirectoryList", Panels::Copy, 5500, 3000, kPanelBack},
        ColourPoint{"CopyMenuPanelThroughLabel20", Panels::Copy, 6590, 4000, kPanelBack},
        ColourPoint{"CopyMenuPanelBesideImage2", Panels::Copy, 6000, 4300, kPanelBack},
        ColourPoint{"CopyMenuPanelAtItsFoot", Panels::Copy, 6000, 4400, kPanelBack},
        ColourPoint{"Line1BesideTheCopyMenu", Panels::Copy, 4440, 2000, QColor(0, 0, 0)},
        ColourPoint{"WindowBackgroundBackFromTheCopyMenu", Panels::CopyThenQuick, 4500, 4300,
                    kWindowBack}),
    test::RowName());

TEST_F(Form1Test, CopyMenuPanelTakesThePointerOverTheRightColumn) {
    Form1& form = test::showForm1();
    // Chosen twice on purpose: the second choice must leave the panel up, not toggle it away.
    form.mnuCopyMenu.Click();
    form.mnuCopyMenu.Click();
    ASSERT_TRUE(form.Picture1.visible());
    for (const Label* label : {&form.Label1, &form.Label3, &form.Label10, &form.Label5}) {
        // childAt() gives the topmost visible child at a point, as a mouse press would find it. A
        // label's geometry is relative to its parent, so using it here relies on the labels lying
        // directly on the surface.
        QWidget* hit = form.surface()->childAt(label->widget()->geometry().center());
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == form.Picture1.widget() || form.Picture1.widget()->isAncestorOf(hit));
    }
    form.mnuQuickMenu.Click();
    EXPECT_EQ(form.surface()->childAt(form.Label3.widget()->geometry().center()),
              form.Label3.widget());
}

TEST(Centring, RoundsHalvesToEvenThenHalvesTowardZero) {
    struct Case {
        double screen, window;
        int edge;
    };
    // 1015 - 1000 leaves 15 and an edge of 7; the reverse gives -7, where rounding down would give
    // -8. With fractions, 0.5 rounds to 0 and gives 0, and 1.5 rounds to 2 and gives 1.
    const Case cases[] = {{1015, 1000, 7},     {1000, 1015, -7},  {20000, 6000, 7000},
                          {1000, 3000, -1000}, {1000.5, 1000, 0}, {1001.5, 1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " - " << c.window);
        EXPECT_EQ(centredEdge(c.screen, c.window), c.edge);
    }
}

TEST_F(Form1Test, QuitProgramEndsTheApplication) {
    Form1& form = test::showForm1();
    test::clickOn(form.Label3);
    EXPECT_TRUE(Application::hasEnded());
    EXPECT_FALSE(form.topLevel()->isVisible());
}

// The window has no close button, but a window manager or a key can still ask it to close. close()
// sends the same close event.
TEST_F(Form1Test, CloseRequestFromOutsideEndsTheApplication) {
    Form1& form = test::showForm1();
    form.topLevel()->close();
    EXPECT_TRUE(Application::hasEnded());
}

// ---------------------------------------------------------------------------
// The windows against reference pictures: every control's place, size,
// colours, fonts and texts at once. The snapshot tool renders the windows over
// its demo folder, made at a fixed place so that the paths the window shows
// are the same on every run; the references in tests/windows/reference/ were
// rendered with the fonts Debian installs for the build. After a deliberate
// change to the window, write them anew with
//   LUMIVER_UPDATE_REFERENCE=1 build/tests/form1_test --gtest_filter='Reference*'
// and look at them before committing.

#ifndef LUMIVER_SNAPSHOT
#error "LUMIVER_SNAPSHOT must name the lumiver-snapshot program"
#endif

// Where the demo folder is made; test runs of other build folders on the
// same machine take turns through the lock beside it.
const char* const kFixedFolder = "/tmp/lumiver-reference";

// Font smoothing may round a step apart; anything more is a difference.
constexpr int kTolerance = 2;

struct Picture {
    const char* name; // what the picture shows
    const char* file; // as the snapshot tool names it
};

// Needs none of the form's fixture, as the snapshot tool draws the windows in a process of its
// own.
class ReferenceRendering : public ::testing::TestWithParam<Picture> {};

// Gives a null picture when the tool wrote none. The checks are EXPECTs because gtest's ASSERTs
// cannot be used in a function that returns a value, so the caller has to test for null.
QImage renderedPicture(const QString& file) {
    const QString fixed = kFixedFolder;
    // Held until the function returns, so the folder is made, used and removed within one turn.
    // The lock lies beside the folder because the folder itself is deleted.
    QLockFile lock(fixed + ".lock");
    // Its holder keeps the file itself locked, so a lock file no one holds
    // is a left-over one, taken back once it is a second old (younger, it
    // may be one being made).
    lock.setStaleLockTime(1000);
    EXPECT_TRUE(lock.lock()) << "no turn at " << kFixedFolder;
    // A run that was cut short may have left its folder behind, and its contents would show in the
    // pictures.
    QDir(fixed).removeRecursively();
    QDir().mkpath(fixed);
    test::TempDir out;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(LUMIVER_SNAPSHOT, {out.path(), "--at", fixed});
    EXPECT_TRUE(tool.waitForFinished(60000)) << "lumiver-snapshot did not finish";
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
    QDir(fixed).removeRecursively();
    // The picture is read in full before the temporary folder goes away. Both sides are converted
    // to RGB32, so transparency plays no part in the comparison.
    return QImage(out.filePath(file)).convertToFormat(QImage::Format_RGB32);
}

TEST_P(ReferenceRendering, MatchesThePictureInTheSourceTree) {
#ifdef _WIN32
    GTEST_SKIP() << "the references are Linux's renderings: Windows draws the glyphs with a "
                    "font engine and hinting of its own and the menu bar in its native style, "
                    "and shows the demo folder under a drive letter; the window's places and "
                    "colours are checked by the cases above";
#endif
    const QString file = QString(GetParam().file) + ".png";
    const QImage got = renderedPicture(file);
    ASSERT_FALSE(got.isNull());
    const QString referencePath = QString(LUMIVER_REFERENCE_DIR) + "/" + file;
    // Ends as skipped, not passed, since nothing was compared. An unset or non-numeric variable
    // counts as 0.
    if (qEnvironmentVariableIntValue("LUMIVER_UPDATE_REFERENCE") == 1) {
        QDir().mkpath(LUMIVER_REFERENCE_DIR);
        ASSERT_TRUE(got.save(referencePath));
        GTEST_SKIP() << "wrote " << referencePath.toStdString();
    }
    const QImage want = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(want.isNull()) << "no reference picture " << referencePath.toStdString();
    // The loop reads both pictures at the reference's coordinates, so the sizes must agree first.
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    QString first;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = want.pixel(x, y), b = got.pixel(x, y);
            // The largest difference in one channel counts, not the sum: (10, 10, 10) against (12,
            // 12, 12) is 2 and passes, against (13, 10, 10) it is 3 and differs.
            const int distance =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
            // The counter goes up only for pixels beyond the tolerance, and its old value is 0
            // just once, so the text keeps the first such pixel in reading order.
            if (distance > kTolerance && differing++ == 0)
                first = QString("(%1, %2): reference %3, rendered %4")
                            .arg(x)
                            .arg(y)
                            .arg(QColor(a).name(), QColor(b).name());
        }
    }
    if (differing > 0) {
        // Saved outside the tool's output folder, which is already gone by now. The next failure
        // of the same picture overwrites it.
        const QString kept = QDir::temp().filePath("lumiver-rendered-" + file);
        got.save(kept);
        ADD_FAILURE() << differing << " pixels differ, the first at " << first.toStdString()
                      << "; the rendering is kept in " << kept.toStdString();
    }
}

// The prefix "Reference" is what the filter in the update command above matches. The second texts
// are file names without ".png", which the test adds.
INSTANTIATE_TEST_SUITE_P(Reference, ReferenceRendering,
                         ::testing::Values(Picture{"QuickMenuPanel", "main-quick-menu"},
                                           Picture{"CopyMenuPanel", "main-copy-menu"},
                                           Picture{"Splash", "splash"}),
                         test::RowName());

} // namespace
} // namespace lumiver

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/units.h"
#include "support/fixtures.h"
#include "windows/form1.h"
#include "windows/form1_events.h"
#include "windows/kinds.h"

namespace lumiver {
namespace {

using test::GameFolder;

QColor pixelAt(Form1& form, int xTwips, int yTwips) {
    const QImage shot = form.surface()->grab().toImage();
    return shot.pixelColor(twipsToPixels(xTwips), twipsToPixels(yTwips));
}

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"castle1.j2l", "CASTLE2.J2L", "Medivo.J2l", "song.XM", "boss.mod",
                                 "readme.txt", ".hidden.j2l"})
            folder.addFile(name, 10);
        folder.addFolder("sub");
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
    EXPECT_EQ(form.Text4.text(), folder.path() + "/");
    EXPECT_EQ(form.Text1.text(), folder.path() + "/");
    EXPECT_EQ(form.Text2.text(), "");
    for (const KindGroup& group : kKinds) {
        EXPECT_EQ((form.*group.name).text(), "");
        EXPECT_EQ((form.*group.size).caption(), "");
    }
    EXPECT_EQ(QApplication::focusWidget(), form.Dir1.widget());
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
    EXPECT_EQ(form.topLevel()->minimumSize(), form.topLevel()->maximumSize());
}

TEST_F(Form1Test, RootFolderGivesDoubledSeparator) {
    Form1& form = test::showForm1();
    QListView* view = static_cast<QListView*>(form.Dir1.widget());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_EQ(form.Dir1.path(), "/");
    EXPECT_EQ(form.Text4.text(), "//");
}

TEST_F(Form1Test, RepointingAtTheShownFolderReadsNothing) {
    Form1& form = test::showForm1();
    form.Level.widget()->setFocus();
    QTest::keyClick(form.Level.widget(), Qt::Key_Down);
    ASSERT_EQ(form.Level.fileName(), "castle1.j2l");
    folder.addFile("late.j2l", 1);

    form.Dir1.widget()->setFocus();
    QTest::keyClick(form.Dir1.widget(), Qt::Key_Down); // key events re-point
    EXPECT_EQ(form.Level.listCount(), 3);
    EXPECT_EQ(form.LevelCount.caption(), "3");
    EXPECT_EQ(form.Level.fileName(), "castle1.j2l");

    form.Dir1.setPath(folder.path() + "/sub");
    EXPECT_EQ(form.LevelCount.caption(), "0");
    EXPECT_EQ(form.Text4.text(), folder.path() + "/sub/");
    form.Dir1.setPath(folder.path());
    EXPECT_EQ(form.LevelCount.caption(), "4");
    EXPECT_EQ(form.Level.fileName(), "");
}

TEST_F(Form1Test, OpeningAFolderClearsTheSelectionDetails) {
    Form1& form = test::showForm1();
    form.LevelName.setText("castle1.j2l");
    form.Label15.setCaption("0.01 KB");
    form.Dir1.setPath(folder.path() + "/sub");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_EQ(form.Label15.caption(), "");
}

TEST_F(Form1Test, DoubleClickOpensAFolderButASingleClickDoesNot) {
    Form1& form = test::showForm1();
    QListView* view = static_cast<QListView*>(form.Dir1.widget());
    QModelIndex sub;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        if (view->model()->index(r, 0).data().toString() == "sub")
            sub = view->model()->index(r, 0);
    }
    ASSERT_TRUE(sub.isValid());
    const QPoint at = view->visualRect(sub).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.Dir1.path(), folder.path());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.Dir1.path(), folder.path() + "/sub");
    EXPECT_EQ(form.Text4.text(), folder.path() + "/sub/");
}

TEST_F(Form1Test, RenderedColours) {
    Form1& form = test::showForm1();
    EXPECT_EQ(pixelAt(form, 4500, 4300), QColor(255, 128, 255)); // window background
    EXPECT_EQ(pixelAt(form, 4440, 2000), QColor(0, 0, 0));       // Line1
    EXPECT_EQ(pixelAt(form, 300, 1950), QColor(255, 192, 255));  // Text4
    EXPECT_EQ(pixelAt(form, 700, 2900), QColor(255, 192, 255));  // Tileset list
    EXPECT_EQ(pixelAt(form, 200, 3990), QColor(255, 0, 255));    // TileName

    mnuCopyMenu_Click(form);
    for (int y : {300, 2000, 4000, 4400})
        for (int x : {4470, 5500, 6590})
            EXPECT_EQ(pixelAt(form, x, y) == QColor(192, 192, 255) ||
                          form.Picture1.widget()->childAt(form.Picture1.widget()->mapFrom(
                              form.surface(), QPoint(twipsToPixels(x), twipsToPixels(y)))),
                      true)
                << x << "," << y;
    EXPECT_EQ(pixelAt(form, 4440, 2000), QColor(0, 0, 0));
    EXPECT_EQ(pixelAt(form, 6000, 4300), QColor(192, 192, 255));

    mnuQuickMenu_Click(form);
    EXPECT_EQ(pixelAt(form, 4500, 4300), QColor(255, 128, 255));
    EXPECT_EQ(form.Label1.caption(), "Launch Level In JCS");
}

TEST_F(Form1Test, CopyMenuPanelTakesThePointerOverTheRightColumn) {
    Form1& form = test::showForm1();
    form.mnuCopyMenu.Click();
    form.mnuCopyMenu.Click();
    ASSERT_TRUE(form.Picture1.visible());
    for (const Label* label : {&form.Label1, &form.Label3, &form.Label10, &form.Label5}) {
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

TEST_F(Form1Test, CloseRequestFromOutsideEndsTheApplication) {
    Form1& form = test::showForm1();
    form.topLevel()->close();
    EXPECT_TRUE(Application::hasEnded());
}

} // namespace
} // namespace lumiver

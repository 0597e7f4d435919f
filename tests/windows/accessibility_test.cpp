// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "support/fixtures.h"
#include "support/user_input.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {
namespace {

QString spokenName(const Control& control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control.widget());
    return face ? face->text(QAccessible::Name) : QString("<no accessible interface>");
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.addFile("castle1.j2l", 2500);
        folder.addFile("song.xm", 10);
        test::enterFolder(folder.nativePath());
    }
    test::GameFolder folder;
    test::RecordingServices recorder;
};

TEST_F(AccessibilityTest, ActionLabelsAndHeadingsSpeakTheirCaptions) {
    const struct {
        Label Form1::*label;
        const char* caption;
    } labels[] = {
        {&Form1::Label5, "~-o.Quick Menu.o-~"},
        {&Form1::Label1, "Launch Level In JCS"},
        {&Form1::Label4, "Launch Level In Jazz2"},
        {&Form1::Label2, "Play Music File"},
        {&Form1::Label6, "Launch J2O"},
        {&Form1::Label7, "E-mail Me"},
        {&Form1::Label3, "Quit Program"},
        {&Form1::Label8, "Delete Level"},
        {&Form1::Label9, "Delete Music File"},
        {&Form1::Label10, "Delete Tileset"},
        {&Form1::Label12, "~-o.Copy Menu.o-~"},
        {&Form1::Label17, "Copy File To:"},
        {&Form1::Label18, "Copy <Music> File"},
        {&Form1::Label19, "Copy <Tileset> File"},
        {&Form1::Label20, "Copy <Level> File"},
        {&Form1::Label11, "Orvid [RV]"},
        {&Form1::Label16, "Orvid [RV]"},
    };
    Form1& form = test::showForm1();
    for (const auto& l : labels) {
        SCOPED_TRACE(l.caption);
        EXPECT_EQ((form.*l.label).caption(), l.caption);
        EXPECT_EQ(spokenName(form.*l.label), l.caption);
    }
}

TEST_F(AccessibilityTest, CountAndSizeLabelsFollowTheirCaptions) {
    Form1& form = test::showForm1();
    form.Level.widget()->setFocus();
    QTest::keyClick(form.Level.widget(), Qt::Key_Down);
    ASSERT_EQ(form.LevelName.text(), "castle1.j2l");
    ASSERT_FALSE(form.Label15.caption().isEmpty());
    for (const KindGroup& group : kKinds) {
        for (Label* label : {&(form.*group.count), &(form.*group.size)}) {
            SCOPED_TRACE(label->caption().toStdString());
            EXPECT_EQ(spokenName(*label), label->caption());
        }
    }
    // A new caption replaces whatever name the label had.
    form.Label15.setAccessibleName("stale");
    form.Label15.setCaption("Copy <Level> File");
    EXPECT_EQ(spokenName(form.Label15), "Copy <Level> File");
}

TEST_F(AccessibilityTest, ListsBoxesAndPanelsHaveNames) {
    Form1& form = test::showForm1();
    test::chooseMenu(form, "Copy Menu");
    const struct {
        Control* control;
        const char* name;
    } named[] = {
        {&form.Dir1, "Source folder"},
        {&form.Text4, "Source directory"},
        {&form.Text2, "Information"},
        {&form.Tileset, "Tilesets"},
        {&form.Music, "Music"},
        {&form.Level, "Levels"},
        {&form.TileName, "Selected tileset"},
        {&form.MusicName, "Selected music file"},
        {&form.LevelName, "Selected level"},
        {&form.Picture1, "Copy Menu"},
        {&form.Dir2, "Destination folder"},
        {&form.Text1, "Destination directory"},
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(spokenName(*n.control), n.name);
    }
    // On Unix, Qt answers a combo box's current entry as its name and leaves
    // its label to relations; the name given is the widget's accessible name.
    EXPECT_EQ(form.Drive1.widget()->accessibleName(), "Source drive");
    EXPECT_EQ(form.Drive2.widget()->accessibleName(), "Destination drive");
}

// The names change nothing for the keyboard: Tab walks the controls in the
// design's order and comes back to the start.
TEST_F(AccessibilityTest, TabWalksTheDesignOrder) {
    Form1& form = test::showForm1();
    const std::vector<Control*> sourcePane = {
        &form.Dir1,  &form.Drive1, &form.Tileset,  &form.Music,     &form.Level,
        &form.Text2, &form.Text4,  &form.TileName, &form.MusicName, &form.LevelName,
    };
    std::vector<Control*> withCopyMenu = sourcePane;
    withCopyMenu.insert(withCopyMenu.end(),
                        {&form.Picture1, &form.Drive2, &form.Dir2, &form.Text1});
    const struct {
        const char* panel;
        const std::vector<Control*>& order;
    } cases[] = {
        {"Quick Menu", sourcePane},
        {"Copy Menu", withCopyMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        test::chooseMenu(form, c.panel);
        form.Dir1.widget()->setFocus(Qt::TabFocusReason);
        for (size_t i = 0; i <= c.order.size(); ++i) {
            const Control& expected = *c.order[i % c.order.size()];
            QWidget* focused = QApplication::focusWidget();
            SCOPED_TRACE(i);
            ASSERT_EQ(focused, expected.widget())
                << "focus on " << (focused ? focused->accessibleName().toStdString() : "nothing")
                << " instead of " << expected.widget()->accessibleName().toStdString();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
    }
}

} // namespace
} // namespace lumiver

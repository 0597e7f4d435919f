// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "platform/toolkit/application.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/processes.h"
#include "support/raw_files.h"
#include "support/stand_ins.h"
#include "support/user_input.h"
#include "support/waiting.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {
namespace {

// Gives the accessible name that Qt hands to a screen reader. When the widget has no interface it
// returns a marker text instead, so a comparison against the expected name fails with a readable
// message and not on a null pointer.
QString spokenName(const Control& control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control.widget());
    return face ? face->text(QAccessible::Name) : QString("<no accessible interface>");
}

// What a screen reader is told of a control: whether it shows, as the
// desktop's bridge reads it (neither invisible nor off the screen).
bool spokenAsShowing(const Control& control) {
    // The interface is used without a null check, so the control passed in must have one. Either
    // flag alone is enough for the control to count as not showing.
    const QAccessible::State state =
        QAccessible::queryAccessibleInterface(control.widget())->state();
    return !state.invisible && !state.offscreen;
}

// Presses a control as a screen reader does, by its accessible action.
void pressAccessibly(const Control& control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control.widget());
    // The ASSERT macros return from the function they stand in, which must therefore return void.
    // A failure here ends the press but not the calling test, which goes on to its own
    // expectations.
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    // Actions are chosen by name, and pressAction() is Qt's predefined name for a press. The tests
    // of action names compare against the same constant.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Which of the two menus is in view. Tests use it both to switch the form and to work out whether
// a control should be showing.
enum class Panel { Quick, Copy };

// Switches panels through the menu, as a user would, then checks that the switch took place.
// Picture1 carries the Copy Menu, so its visibility tells the two states apart. Without this
// check, later expectations about covered labels could be judged against the wrong panel.
void showPanel(Form1& form, Panel panel) {
    test::chooseMenu(form, panel == Panel::Copy ? "Copy Menu" : "Quick Menu");
    ASSERT_EQ(form.Picture1.visible(), panel == Panel::Copy);
}

// Common ground for the tests that change no files: a folder with one level and one music file,
// made the current one before a test shows its form.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.addFile("castle1.j2l", 2500);
        folder.addFile("song.xm", 10);
        // Entered after both files exist, and before any test calls showForm1(), so that the form
        // starts on a filled folder.
        test::enterFolder(folder.nativePath());
    }
    test::GameFolder folder;
    test::RecordingServices recorder;
};

TEST_F(AccessibilityTest, ActionLabelsAndHeadingsSpeakTheirCaptions) {
    // The rows hold pointers to members, so the table can be built before there is a form.
    // Captions with angle brackets, such as "Copy <Music> File", must be spoken whole and not be
    // taken for markup.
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
        // The caption is checked apart from the spoken name, so a failure tells whether the
        // label's text changed or only what is spoken of it.
        EXPECT_EQ((form.*l.label).caption(), l.caption);
        EXPECT_EQ(spokenName(form.*l.label), l.caption);
    }
}

TEST_F(AccessibilityTest, CountAndSizeLabelsFollowTheirCaptions) {
    Form1& form = test::showForm1();
    test::focusOn(form.Level);
    // Down in the focused level list selects castle1.j2l, which fills the texts that depend on a
    // selection.
    QTest::keyClick(form.Level.widget(), Qt::Key_Down);
    ASSERT_EQ(form.LevelName.text(), "castle1.j2l");
    // Guards the comparison below: two empty strings would be equal and prove nothing.
    ASSERT_FALSE(form.Label15.caption().isEmpty());
    // Each entry of kKinds names its count and size labels by pointer to member, so a kind added
    // to that table is tested here without a change.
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
    // Brings the destination controls and their panel into view before they are asked for their
    // names.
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
    // The drive lists say which list they are, the drive shown being their
    // value (Qt's own would answer the drive as the name).
    for (const auto& [drive, name] :
         {std::pair{&form.Drive1, "Source drive"}, std::pair{&form.Drive2, "Destination drive"}}) {
        SCOPED_TRACE(name);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(drive->widget());
        // The role is checked along with the name because a replaced accessible interface must
        // still present the list as a combo box.
        EXPECT_EQ(face->role(), QAccessible::ComboBox);
        EXPECT_EQ(face->text(QAccessible::Name), name);
        // An empty drive would let the comparison of the value pass without showing anything.
        EXPECT_FALSE(drive->drive().isEmpty());
        EXPECT_EQ(face->text(QAccessible::Value), drive->drive());
    }
}

// Opened by its accessible action, the source drive list shows its entries;
// the same again closes them.
TEST_F(AccessibilityTest, TheDriveListOpensByItsAction) {
    Form1& form = test::showForm1();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form.Drive1.widget());
    // The action used below is a toggle, so the test is meaningful only from the closed state.
    ASSERT_TRUE(face->state().collapsed);
    face->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    // The first accessible child leads to the popup's widget. Either step may give null, which the
    // assertion after it catches before the widget is used.
    QWidget* popup = face->child(0) ? static_cast<QWidget*>(face->child(0)->object()) : nullptr;
    ASSERT_NE(popup, nullptr);
    // The window system shows a popup some time after the request, so the test waits for it. The
    // closing below is checked at once, without a wait.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
    EXPECT_TRUE(face->state().expanded);
    face->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(popup->window()->isVisible());
}

// Every action label, as a screen reader meets it: a push button named by
// its caption, described by the words its hover writes, with one action;
// showing only while its panel is in view.
struct ActionLabel {
    // One row for each label. The name identifies the row, the pointer finds the label on
    // whichever form the test shows, and the panel says with which menu the label must be showing.
    const char* name;
    Label Form1::*label;
    const char* caption;
    const char* description;
    Panel panel;
};

using test::PrintTo;

// AccessibilityTest already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second testing::Test base and make the
// fixture ambiguous.
class ActionLabelTest : public AccessibilityTest,
                        public ::testing::WithParamInterface<ActionLabel> {};

TEST_P(ActionLabelTest, IsAPushButtonThatShowsOnlyWithItsPanel) {
    const ActionLabel& a = GetParam();
    Form1& form = test::showForm1();
    const Label& label = form.*a.label;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label.widget());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), a.caption);
    EXPECT_EQ(face->text(QAccessible::Description), a.description);
    ASSERT_NE(face->actionInterface(), nullptr);
    // The whole list is compared, so an extra action fails the test as much as a missing one.
    EXPECT_EQ(face->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    // Copy comes first so that the form leaves its panel and then comes back. A row for the Quick
    // panel such as Label8 must give false and then true; a row for the Copy panel such as Label18
    // must give true and then false.
    for (const Panel shown : {Panel::Copy, Panel::Quick}) {
        showPanel(form, shown);
        EXPECT_EQ(spokenAsShowing(label), shown == a.panel)
            << (shown == Panel::Copy ? "with the Copy Menu shown" : "with the Quick Menu shown");
    }
}

// Labels 18, 19 and 20 belong to the Copy Menu and the other nine to the Quick Menu. A new action
// label needs its row here, with the exact caption and description.
INSTANTIATE_TEST_SUITE_P(
    Labels, ActionLabelTest,
    ::testing::Values(
        ActionLabel{"Label1", &Form1::Label1, "Launch Level In JCS",
                    "Launch The Selected Level Thru JCS", Panel::Quick},
        ActionLabel{"Label4", &Form1::Label4, "Launch Level In Jazz2",
                    "Launch The Selected Level Thru Jazz2", Panel::Quick},
        ActionLabel{"Label2", &Form1::Label2, "Play Music File", "Play Selected Music File",
                    Panel::Quick},
        ActionLabel{"Label6", &Form1::Label6, "Launch J2O", "Head Over To Jazz 2 Online",
                    Panel::Quick},
        ActionLabel{"Label7", &Form1::Label7, "E-mail Me", "E-mail Orvid [RV]", Panel::Quick},
        ActionLabel{"Label3", &Form1::Label3, "Quit Program", "Exit Lumiver", Panel::Quick},
        ActionLabel{"Label8", &Form1::Label8, "Delete Level", "Delete Selected Level",
                    Panel::Quick},
        ActionLabel{"Label9", &Form1::Label9, "Delete Music File", "Delete Music File",
                    Panel::Quick},
        ActionLabel{"Label10", &Form1::Label10, "Delete Tileset", "Delete Selected Tileset",
                    Panel::Quick},
        ActionLabel{"Label18", &Form1::Label18, "Copy <Music> File",
                    "Copy Selected Music File To Destination Dir", Panel::Copy},
        ActionLabel{"Label19", &Form1::Label19, "Copy <Tileset> File",
                    "Copy Selected Tileset File To Destination Dir", Panel::Copy},
        ActionLabel{"Label20", &Form1::Label20, "Copy <Level> File",
                    "Copy Selected Level File To Destination Dir", Panel::Copy}),
    test::RowName());

// Labels that do nothing when clicked are text, with nothing to press.
TEST_F(AccessibilityTest, HeadingsCountsAndNamesAreTextWithoutActions) {
    Form1& form = test::showForm1();
    // A sample of each sort: headings of both menus, a plain caption, a count, a size text and a
    // name.
    for (const Label* label : {&form.Label5, &form.Label12, &form.Label17, &form.LevelCount,
                               &form.Label15, &form.Label11}) {
        SCOPED_TRACE(label->caption().toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label->widget());
        EXPECT_EQ(face->role(), QAccessible::StaticText);
        // The action interface itself must exist even for plain text; it is its list of names that
        // is empty.
        EXPECT_TRUE(face->actionInterface()->actionNames().isEmpty());
    }
    // The heading of the Quick Menu lies under the Copy Menu too.
    EXPECT_TRUE(spokenAsShowing(form.Label5));
    // Until here the form is as it first appears, with the Quick Menu in view, so the same heading
    // is seen in both states.
    showPanel(form, Panel::Copy);
    EXPECT_FALSE(spokenAsShowing(form.Label5));
}

// The Copy Menu's controls show only with it; the Quick Menu's picture and
// name lie under it then.
TEST_F(AccessibilityTest, WhatAPanelHidesOrCoversIsNotShowing) {
    Form1& form = test::showForm1();
    // Controls that belong to the Copy Menu, the panel itself included. Those in the second list
    // stay on the form but are covered while that panel shows.
    const std::vector<const Control*> copyMenu = {&form.Picture1, &form.Drive2,  &form.Dir2,
                                                  &form.Text1,    &form.Label17, &form.Image2};
    const std::vector<const Control*> quickMenu = {&form.Image1, &form.Label11, &form.Label5};
    // Quick comes twice so that the way back is tested too: Picture1 must answer false, true,
    // false, and Image1 true, false, true.
    for (const Panel shown : {Panel::Quick, Panel::Copy, Panel::Quick}) {
        showPanel(form, shown);
        for (const Control* c : copyMenu)
            EXPECT_EQ(spokenAsShowing(*c), shown == Panel::Copy)
                << c->widget()->accessibleName().toStdString() << " " << int(shown);
        for (const Control* c : quickMenu)
            EXPECT_EQ(spokenAsShowing(*c), shown == Panel::Quick)
                << c->widget()->metaObject()->className() << " " << int(shown);
    }
    // A picture has no caption to be spoken, so its role and description are what tell a listener
    // about it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.Image1.widget())->role(),
              QAccessible::Graphic);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(form.Image1.widget())->text(QAccessible::Description),
        "[That Is Orvid]");
}

// ---------------------------------------------------------------------------
// Pressing an action label by its accessible action does what a click on it
// does, through the same handler: each case runs once clicked and once
// pressed, with the same outcome.

enum class Way { Click, Press };

// One action to try. A null file name leaves that list without a selection made by the test.
struct LabelAction {
    const char* name;
    Label Form1::*label;
    Panel panel;
    const char* selectLevel; // selected in the level list first, or none
    const char* selectTileset;
};

// Pairs each action with a way of triggering it. Unlike the fixture above, these cases delete,
// copy and launch, so each works on files in its own case folder, with a trash that can be
// inspected.
class LabelActionTest : public test::CaseFolderWithTrash,
                        public ::testing::WithParamInterface<std::tuple<LabelAction, Way>> {
protected:
    void SetUp() override {
        // Must come first: the lines after it build on the folder that the base class prepares.
        CaseFolderWithTrash::SetUp();
        test::addFileAt(folder, "castle1.j2l", 2500);
        test::addFileAt(folder, "tiles.j2t", 700);
        records = folder + "/.records";
        ASSERT_TRUE(test::makeFolder(records));
        ASSERT_TRUE(test::writeStandIn(folder + "/" + test::programFile("JCS"), "JCS", records));
    }

    // The label acted on, as the row's way says; the panel and selections first.
    Form1& act() {
        // Binds the two halves of the parameter: the row and the way.
        const auto& [a, way] = GetParam();
        Form1& form = show();
        if (a.selectLevel)
            test::selectFile(form.Level, a.selectLevel);
        if (a.selectTileset)
            test::selectFile(form.Tileset, a.selectTileset);
        // The panel is switched after the selections, so it is the one in view at the moment of
        // the click or press. The tests of covered labels depend on this.
        showPanel(form, a.panel);
        Label& label = form.*a.label;
        if (way == Way::Click) {
            // The pointer is moved over the label before the click, as a real mouse would be.
            test::moveTo(label);
            test::clickOn(label);
        } else {
            pressAccessibly(label);
        }
        return form;
    }

    // The folder that holds the case folder. Files copied there land one level above their source.
    QByteArray destination() const { return games().nativePath(); }

    QByteArray records;
    test::RecordingServices recorder;
};

TEST_P(LabelActionTest, DoesWhatTheClickDoes) {
    const LabelAction& a = std::get<0>(GetParam());
    // Made a std::string so that the comparisons below compare text; two const char pointers would
    // compare addresses.
    const std::string row = a.name;
    Form1& form = act();
    if (row == "DeleteLevel") {
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
        EXPECT_FALSE(games().exists(caseName + "/castle1.j2l"));
        // The level must have moved to the trash, not just vanished: its data is expected under
        // the "files" folder there.
        EXPECT_TRUE(QFile::exists(decodeName(trash() + "/files/castle1.j2l")));
        // The folder held one level, so the count must drop to "0", and the name of the deleted
        // file must leave the selection box.
        EXPECT_EQ(form.LevelCount.caption(), "0");
        EXPECT_EQ(form.LevelName.text(), "");
    } else if (row == "CopyTileset") {
        // An assertion and not an expectation, because the next line reads the first message.
        ASSERT_EQ(recorder.messages.size(), 1);
        EXPECT_TRUE(recorder.messages[0].contains("was copied successfully"))
            << recorder.messages[0].toStdString();
        EXPECT_EQ(test::readBytes(destination() + "/tiles.j2t"),
                  test::readBytes(folder + "/tiles.j2t"));
        // The copy lies outside the case's own folder, so it is taken away here and not left
        // beside the case folders.
        test::removeEntry(destination() + "/tiles.j2t");
    } else if (row == "LaunchLevelInJcs") {
        std::vector<test::ProgramRun> runs;
        // The program runs as a separate process, so its record appears some time after the click.
        // Polling stops at the first non-empty result.
        test::waitUntil([&] {
            runs = test::takeRuns(records);
            return !runs.empty();
        });
        ASSERT_EQ(runs.size(), 1u);
        // The process number and the Wine prefix are copied from the run itself, so they always
        // match. What is really compared is the program, its working folder and its single
        // argument, the bare level name.
        EXPECT_EQ(
            test::describe(runs[0]),
            test::describe(test::ProgramRun{
                "JCS", runs[0].pid, test::realPath(folder), runs[0].winePrefix, {"castle1.j2l"}}));
        // Waits for the started program to end, so that no child process is carried into the next
        // case.
        EXPECT_TRUE(test::childrenGoneWithin(20000)) << test::describe(test::childProcesses());
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    } else if (row == "QuitProgram") {
        // Quitting is seen through the application's own flag, since the test process itself has
        // to go on running.
        EXPECT_TRUE(Application::hasEnded());
    } else {
        // A row added to the table without an outcome here fails, where it would otherwise pass
        // unchecked.
        FAIL() << "no outcome for " << row;
    }
}

// Four actions in two ways make eight cases. The row names are also the keys that the test body
// branches on, so both must change together.
INSTANTIATE_TEST_SUITE_P(
    Actions, LabelActionTest,
    ::testing::Combine(
        ::testing::Values(
            LabelAction{"DeleteLevel", &Form1::Label8, Panel::Quick, "castle1.j2l", nullptr},
            LabelAction{"CopyTileset", &Form1::Label19, Panel::Copy, nullptr, "tiles.j2t"},
            LabelAction{"LaunchLevelInJcs", &Form1::Label1, Panel::Quick, "castle1.j2l", nullptr},
            LabelAction{"QuitProgram", &Form1::Label3, Panel::Quick, nullptr, nullptr}),
        ::testing::Values(Way::Click, Way::Press)),
    [](const auto& info) {
        // Adds the way to the row's name, as in "DeleteLevelClicked" and "DeleteLevelPressed",
        // because test names within a suite must differ.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Way::Click ? "Clicked" : "Pressed");
    });

// A label a click cannot reach (under the Copy Menu, or on the hidden Copy
// Menu) reports that it is not showing, and pressing it does nothing.
using UnreachableTest = LabelActionTest;

// The alias shares the fixture but gives a suite of its own name, so the rows below run this body
// and not the one that expects an outcome.
TEST_P(UnreachableTest, PressingDoesNothing) {
    const LabelAction& a = std::get<0>(GetParam());
    // The rows use Way::Press alone, so this goes through the accessible action while the label is
    // out of reach.
    Form1& form = act();
    EXPECT_FALSE(spokenAsShowing(form.*a.label));
    // Together these checks rule out each effect the rows could have: a message, an exit, a
    // deletion, a copy, or a lost selection.
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_FALSE(Application::hasEnded());
    EXPECT_TRUE(games().exists(caseName + "/castle1.j2l"));
    EXPECT_FALSE(QFile::exists(decodeName(destination() + "/castle1.j2l")));
    EXPECT_EQ(form.LevelName.text(), "castle1.j2l");
    // A program started would have written its record before it ended.
    EXPECT_TRUE(test::childrenGoneWithin(20000)) << test::describe(test::childProcesses());
    EXPECT_TRUE(test::takeRuns(records).empty());
}

// Three labels of the Quick Menu are pressed under the Copy Menu, and one of the Copy Menu while
// that is hidden. A level is selected in each row, so a press that did get through would have
// something to act on. With one way, the row's name alone is unique.
INSTANTIATE_TEST_SUITE_P(
    Covered, UnreachableTest,
    ::testing::Combine(::testing::Values(LabelAction{"DeleteLevelUnderTheCopyMenu", &Form1::Label8,
                                                     Panel::Copy, "castle1.j2l", nullptr},
                                         LabelAction{"LaunchUnderTheCopyMenu", &Form1::Label1,
                                                     Panel::Copy, "castle1.j2l", nullptr},
                                         LabelAction{"QuitUnderTheCopyMenu", &Form1::Label3,
                                                     Panel::Copy, "castle1.j2l", nullptr},
                                         LabelAction{"CopyLevelWhileTheCopyMenuIsHidden",
                                                     &Form1::Label20, Panel::Quick, "castle1.j2l",
                                                     nullptr}),
                       ::testing::Values(Way::Press)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name); });

// The names change nothing for the keyboard: Tab walks the controls in the
// design's order and comes back to the start.
TEST_F(AccessibilityTest, TabWalksTheDesignOrder) {
    Form1& form = test::showForm1();
    // The expected order, starting from Dir1. With the Quick Menu shown these ten are the whole
    // round, so Tab on LevelName must lead back to Dir1.
    const std::vector<Control*> sourcePane = {
        &form.Dir1,  &form.Drive1, &form.Tileset,  &form.Music,     &form.Level,
        &form.Text2, &form.Text4,  &form.TileName, &form.MusicName, &form.LevelName,
    };
    std::vector<Control*> withCopyMenu = sourcePane;
    // The panel's four controls follow the source pane, which makes fourteen stops before the
    // round closes.
    withCopyMenu.insert(withCopyMenu.end(),
                        {&form.Picture1, &form.Drive2, &form.Dir2, &form.Text1});
    const struct {
        const char* panel;
        // A reference, so the two vectors above must outlive this table.
        const std::vector<Control*>& order;
    } cases[] = {
        {"Quick Menu", sourcePane},
        {"Copy Menu", withCopyMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        test::chooseMenu(form, c.panel);
        test::focusOn(form.Dir1);
        // Runs one step past the end to test the return: with ten controls, step 10 gives index 10
        // % 10 = 0, which is Dir1 again.
        for (size_t i = 0; i <= c.order.size(); ++i) {
            const Control& expected = *c.order[i % c.order.size()];
            QWidget* focused = QApplication::focusWidget();
            SCOPED_TRACE(i);
            // Stops at the first wrong stop. Later steps would only repeat the error, and the key
            // press below needs a focused widget, which may be null here.
            ASSERT_EQ(focused, expected.widget())
                << "focus on " << (focused ? focused->accessibleName().toStdString() : "nothing")
                << " instead of " << expected.widget()->accessibleName().toStdString();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
    }
}

} // namespace
} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <span>

#include "support/fixtures.h"
#include "support/printing.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;
using LabelOf = Label Form1::*;

// Moves the pointer over Form1 and checks what each move leaves behind: the text in Text2 and the
// colours of two label sets, one for each menu panel. One table of cases runs through a
// parameterised test; the other tests chain several moves to show what stays lit, what resets it,
// and when the counts are read. The folder is filled and entered before the window is shown,
// because the count texts depend on its files. A label is hovered only after its own panel has
// been brought up, so the order of panel switches and moves matters throughout.
const LabelOf kQuickMenu[] = {&Form1::Label1, &Form1::Label4, &Form1::Label2,
                              &Form1::Label6, &Form1::Label7, &Form1::Label3,
                              &Form1::Label8, &Form1::Label9, &Form1::Label10};
// ControlsWithoutAHandlerChangeNothing pairs this array by index with the colours it saved from
// Label18, Label19 and Label20, so the order here must stay the same as there.
const LabelOf kCopyMenu[] = {&Form1::Label18, &Form1::Label19, &Form1::Label20};

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

enum class Panel { Quick, Copy };

// Switches panels through the menu bar, as the user does.
void showPanel(Form1& form, Panel panel) {
    // The strings are the menu entries' captions; a renamed entry has to be changed here too.
    test::chooseMenu(form, panel == Panel::Copy ? "Copy Menu" : "Quick Menu");
    // Picture1 is the Copy Menu panel, so its visibility tells which panel is up. A failed ASSERT
    // leaves only this helper: the calling test records the failure and runs on.
    ASSERT_EQ(form.Picture1.visible(), panel == Panel::Copy);
}

// Ways to put the pointer somewhere; each ends in one real pointer move.
using Move = void (*)(Form1&);

// Each control named as the template argument gives a separate plain function, so it fits a Move
// pointer in the tables without a capturing lambda.
template <auto control> void to(Form1& form) { test::moveTo(form.*control); }

// The window surface between the Source pane and the right-hand column.
void toSurface(Form1& form) {
    // The design's units are 15 to a pixel, and childAt wants pixels: 4390 / 15 gives 292 and 1000
    // / 15 gives 66, both rounded down. The move below takes the undivided numbers.
    const QPoint at(4390 / 15, 1000 / 15);
    // No child widget may cover the spot, or the move would reach that control and the test would
    // check the wrong handler. A layout change that covers it fails here first.
    ASSERT_EQ(form.surface()->childAt(at), nullptr);
    test::moveToSurface(form, 4390, 1000);
}

// The other spot of the surface, on the left, below the lists.
void toSurfaceBelowLists(Form1& form) {
    // In pixels this is (4, 230). The spot is also used while the Copy Menu is shown, so it has to
    // be free of that panel as well.
    const QPoint at(60 / 15, 3450 / 15);
    ASSERT_EQ(form.surface()->childAt(at), nullptr);
    test::moveToSurface(form, 60, 3450);
}

// Frame1's own area: the strip between Drive1 and Dir1.
void toFrame1(Form1& form) {
    QWidget* frame = form.Frame1.widget();
    // The middle of the free rows. QRect's bottom() is the last row inside the rectangle, hence
    // the + 1: with Drive1 ending at row 30 and Dir1 starting at row 41, rows 31 to 40 are free
    // and y is 36.
    const int y =
        (form.Drive1.widget()->geometry().bottom() + form.Dir1.widget()->geometry().top() + 1) / 2;
    const QPoint at(frame->width() / 2, y);
    // Should the two controls ever touch, y falls on one of them and this check fails instead of
    // the move testing that control.
    ASSERT_EQ(frame->childAt(at), nullptr);
    QTest::mouseMove(frame, at);
}

// Picture1's own area: its left margin.
void toPicture1(Form1& form) {
    QWidget* picture = form.Picture1.widget();
    // Two pixels in from the left edge, which works only while the panel's controls keep a wider
    // margin than that.
    const QPoint at(2, picture->height() / 2);
    ASSERT_EQ(picture->childAt(at), nullptr);
    QTest::mouseMove(picture, at);
}

void toMenuBar(Form1& form) {
    QMenuBar* bar = form.menuBar();
    // Aims at the middle of the first menu title. actionGeometry is in the bar's own coordinates,
    // which mouseMove expects for a position in the bar.
    QTest::mouseMove(bar, bar->actionGeometry(bar->actions().front()).center());
}

// What a move leaves in one highlight set.
struct SetAfter {
    // When false, red is ignored and the set must still have the colours it had before the move,
    // which is not the same as being all black.
    bool changed;
    LabelOf red; // the one red label afterwards when changed; none: all black
};
constexpr SetAfter kUnchanged{false, nullptr};
constexpr SetAfter kAllBlack{true, nullptr};
constexpr SetAfter lit(LabelOf label) { return {true, label}; }

// Checks a whole set at once: the label equal to red must be red and the others black. A null red
// equals no entry, so it demands black throughout.
void expectColours(Form1& form, std::span<const LabelOf> set, LabelOf red) {
    for (size_t i = 0; i < set.size(); ++i) {
        // The number is the position in the array, not the one in the control's name: label 1 of
        // the Quick Menu set is Label4.
        SCOPED_TRACE(testing::Message() << "label " << i << " of its set");
        EXPECT_EQ((form.*set[i]).foreColor(), set[i] == red ? kRed : kBlack);
    }
}

// Gives each test a fresh folder with three levels, two music files and one tileset. The three
// numbers differ, so a count text built from the wrong list shows up.
class HoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The upper-case extension of c.J2L is deliberate: the expected "3 Levelfiles" holds only
        // if the level list matches its pattern without regard to case.
        for (const char* name : {"a.j2l", "b.j2l", "c.J2L", "song.xm", "boss.mod", "set.j2t"})
            folder.addFile(name, 10);
        // Has to come before a test shows the window, whose lists and counts are then expected to
        // describe this folder.
        test::enterFolder(folder.nativePath());
    }
    GameFolder folder;
    test::RecordingServices recorder;
};

struct HoverCase {
    // Also becomes the test's name suffix, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* handler;
    Move move;
    // The panel that must be up before the move, since the target may be out of reach behind the
    // other one.
    Panel panel;
    // What Text2 must show after the move, compared in full.
    const char* text;
    SetAfter quick, copy;
};

// Hovering a menu label lights it and blackens the rest of its own set. Apart from those rows,
// only the surface rows, including the two lines, clear the Quick Menu set, and only Picture1
// clears the Copy Menu set. Frame1 writes the same text as the surface but leaves the colours
// alone, so its row cannot be merged with theirs. The numbers 3, 2 and 1 in the count rows come
// from the fixture's files.
const HoverCase kHoverCases[] = {
    {"Form_MouseMove", toSurface, Panel::Quick, "By: Orvid [RV]", kAllBlack, kUnchanged},
    {"Form_MouseMove_BesideCopyMenu", toSurfaceBelowLists, Panel::Copy, "By: Orvid [RV]", kAllBlack,
     kUnchanged},
    {"Frame1_MouseMove", toFrame1, Panel::Quick, "By: Orvid [RV]", kUnchanged, kUnchanged},
    {"Dir1_MouseMove", to<&Form1::Dir1>, Panel::Quick, "Select Jazz 2 Directory", kUnchanged,
     kUnchanged},
    {"Text4_MouseMove", to<&Form1::Text4>, Panel::Quick, "Your Current Directory", kUnchanged,
     kUnchanged},
    {"Text2_MouseMove", to<&Form1::Text2>, Panel::Quick, "Information", kUnchanged, kUnchanged},
    {"Level_MouseMove", to<&Form1::Level>, Panel::Quick, "Level Files In Current Directory",
     kUnchanged, kUnchanged},
    {"Music_MouseMove", to<&Form1::Music>, Panel::Quick, "Mod / J2B Files In Current Directory",
     kUnchanged, kUnchanged},
    {"Tileset_MouseMove", to<&Form1::Tileset>, Panel::Quick, "Tilesets In Current Directory",
     kUnchanged, kUnchanged},
    {"LevelCount_MouseMove", to<&Form1::LevelCount>, Panel::Quick,
     "3 Levelfiles In Current Directory", kUnchanged, kUnchanged},
    {"MusicCount_MouseMove", to<&Form1::MusicCount>, Panel::Quick,
     "2 Mod / J2Bs In Current Directory", kUnchanged, kUnchanged},
    {"TileCount_MouseMove", to<&Form1::TileCount>, Panel::Quick, "1 Tilesets In Current Directory",
     kUnchanged, kUnchanged},
    {"Label5_MouseMove", to<&Form1::Label5>, Panel::Quick, "Read The Sign", kUnchanged, kUnchanged},
    {"Label1_MouseMove", to<&Form1::Label1>, Panel::Quick, "Launch The Selected Level Thru JCS",
     lit(&Form1::Label1), kUnchanged},
    {"Label4_MouseMove", to<&Form1::Label4>, Panel::Quick, "Launch The Selected Level Thru Jazz2",
     lit(&Form1::Label4), kUnchanged},
    {"Label2_MouseMove", to<&Form1::Label2>, Panel::Quick, "Play Selected Music File",
     lit(&Form1::Label2), kUnchanged},
    {"Label6_MouseMove", to<&Form1::Label6>, Panel::Quick, "Head Over To Jazz 2 Online",
     lit(&Form1::Label6), kUnchanged},
    {"Label7_MouseMove", to<&Form1::Label7>, Panel::Quick, "E-mail Orvid [RV]", lit(&Form1::Label7),
     kUnchanged},
    {"Label3_MouseMove", to<&Form1::Label3>, Panel::Quick, "Exit Lumiver", lit(&Form1::Label3),
     kUnchanged},
    {"Label8_MouseMove", to<&Form1::Label8>, Panel::Quick, "Delete Selected Level",
     lit(&Form1::Label8), kUnchanged},
    {"Label9_MouseMove", to<&Form1::Label9>, Panel::Quick, "Delete Music File", lit(&Form1::Label9),
     kUnchanged},
    {"Label10_MouseMove", to<&Form1::Label10>, Panel::Quick, "Delete Selected Tileset",
     lit(&Form1::Label10), kUnchanged},
    {"Image1_MouseMove", to<&Form1::Image1>, Panel::Quick, "[That Is Orvid]", kUnchanged,
     kUnchanged},
    {"Picture1_MouseMove", toPicture1, Panel::Copy, "By: Orvid [RV]", kUnchanged, kAllBlack},
    {"Dir2_MouseMove", to<&Form1::Dir2>, Panel::Copy, "Choose Your Destination Directory",
     kUnchanged, kUnchanged},
    {"Text1_MouseMove", to<&Form1::Text1>, Panel::Copy, "Destination Directory", kUnchanged,
     kUnchanged},
    {"Label18_MouseMove", to<&Form1::Label18>, Panel::Copy,
     "Copy Selected Music File To Destination Dir", kUnchanged, lit(&Form1::Label18)},
    {"Label19_MouseMove", to<&Form1::Label19>, Panel::Copy,
     "Copy Selected Tileset File To Destination Dir", kUnchanged, lit(&Form1::Label19)},
    {"Label20_MouseMove", to<&Form1::Label20>, Panel::Copy,
     "Copy Selected Level File To Destination Dir", kUnchanged, lit(&Form1::Label20)},
    {"Image2_MouseMove", to<&Form1::Image2>, Panel::Copy, "[That Is Orvid]", kUnchanged,
     kUnchanged},
    // Lines take no pointer: over them the pointer is over the surface beneath.
    {"Line1_OverTheSurface", to<&Form1::Line1>, Panel::Quick, "By: Orvid [RV]", kAllBlack,
     kUnchanged},
    {"Line2_OverTheSurface", to<&Form1::Line2>, Panel::Quick, "By: Orvid [RV]", kAllBlack,
     kUnchanged},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in HoverCase's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const HoverCase& c, std::ostream* out) { *out << c.handler; }

// HoverTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HoverRowTest : public HoverTest, public ::testing::WithParamInterface<HoverCase> {};

// Each row starts with one label of each set lit by real hovers (a different
// one from the label the row lights) and a text no row writes, so that every
// assignment of the row shows.
TEST_P(HoverRowTest, WritesItsTextAndSetsItsColours) {
    const HoverCase& c = GetParam();
    // For the Label8 row this picks Label10, so the row passes only if Label10 turns black as
    // Label8 turns red. The Label10 row starts from Label1 instead, so the pointer really arrives
    // from another control.
    const LabelOf quickBefore = c.quick.red == &Form1::Label10 ? &Form1::Label1 : &Form1::Label10;
    const LabelOf copyBefore = c.copy.red == &Form1::Label20 ? &Form1::Label18 : &Form1::Label20;

    Form1& form = test::showForm1();
    // The Copy Menu label comes first because it needs its panel up; finishing on the Quick Menu
    // leaves the window ready for the rows that use that panel.
    showPanel(form, Panel::Copy);
    test::moveTo(form.*copyBefore);
    showPanel(form, Panel::Quick);
    test::moveTo(form.*quickBefore);
    // Confirms the starting colours, without which an "unchanged" result below would prove
    // nothing. It also shows that lighting the Quick Menu label left the Copy Menu set alone.
    expectColours(form, kQuickMenu, quickBefore);
    expectColours(form, kCopyMenu, copyBefore);
    // Written after the hovers above, since they put their own texts here.
    form.Text2.setText("(before)");
    if (c.panel == Panel::Copy)
        showPanel(form, Panel::Copy);

    c.move(form);
    EXPECT_EQ(form.Text2.text(), c.text);
    {
        SCOPED_TRACE("Quick Menu set");
        // An unchanged set is compared with its starting label. For the Dir1 row Label10 must
        // still be red, for the surface row the null red demands all black, and for the Label1 row
        // only Label1 may be red.
        expectColours(form, kQuickMenu, c.quick.changed ? c.quick.red : quickBefore);
    }
    {
        SCOPED_TRACE("Copy Menu set");
        expectColours(form, kCopyMenu, c.copy.changed ? c.copy.red : copyBefore);
    }
    // Hovering must stay silent: a message raised by a handler would be collected here.
    EXPECT_TRUE(recorder.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryHandler, HoverRowTest, ::testing::ValuesIn(kHoverCases),
                         [](const auto& info) { return std::string(info.param.handler); });

// Controls without a handler swallow the pointer: nothing changes, neither
// at the start (the information line empty) nor after other hovers.
TEST_F(HoverTest, ControlsWithoutAHandlerChangeNothing) {
    // The entries go through the Quick panel first and then the Copy panel; the last one hovers
    // Label13 again to check it with the Copy Menu showing.
    const struct {
        const char* name;
        Move move;
        Panel panel;
    } quiet[] = {
        {"Drive1", to<&Form1::Drive1>, Panel::Quick},
        {"LevelName", to<&Form1::LevelName>, Panel::Quick},
        {"MusicName", to<&Form1::MusicName>, Panel::Quick},
        {"TileName", to<&Form1::TileName>, Panel::Quick},
        {"Label13", to<&Form1::Label13>, Panel::Quick},
        {"Label14", to<&Form1::Label14>, Panel::Quick},
        {"Label15", to<&Form1::Label15>, Panel::Quick},
        {"Label11", to<&Form1::Label11>, Panel::Quick},
        {"menu bar", toMenuBar, Panel::Quick},
        {"Drive2", to<&Form1::Drive2>, Panel::Copy},
        {"Label12", to<&Form1::Label12>, Panel::Copy},
        {"Label16", to<&Form1::Label16>, Panel::Copy},
        {"Label17", to<&Form1::Label17>, Panel::Copy},
        {"menu bar over the Copy Menu", toMenuBar, Panel::Copy},
        {"Label13 again", to<&Form1::Label13>, Panel::Copy},
    };
    Form1& form = test::showForm1();
    // The Copy Menu labels are compared with their own starting colours, not with black, because
    // nothing has hovered that panel yet and two of them still show the default.
    const QColor copyStart[] = {form.Label18.foreColor(), form.Label19.foreColor(),
                                form.Label20.foreColor()};
    // First pass, from the untouched window: an empty text and unlit sets must survive the whole
    // list, panel switches included.
    for (const auto& q : quiet) {
        SCOPED_TRACE(q.name);
        showPanel(form, q.panel);
        q.move(form);
        EXPECT_EQ(form.Text2.text(), "");
        expectColours(form, kQuickMenu, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((form.*kCopyMenu[i]).foreColor(), copyStart[i]);
    }

    // Lights one label in each set for the second pass. Label2 is hovered last, so its text is the
    // one that has to remain.
    showPanel(form, Panel::Copy);
    test::moveTo(form.Label19);
    showPanel(form, Panel::Quick);
    test::moveTo(form.Label2);
    // The same moves again, now with something to lose: a control that passed its hover on to the
    // surface or to Picture1 would blacken a label or replace the text.
    for (const auto& q : quiet) {
        SCOPED_TRACE(q.name);
        showPanel(form, q.panel);
        q.move(form);
        EXPECT_EQ(form.Text2.text(), "Play Selected Music File");
        expectColours(form, kQuickMenu, &Form1::Label2);
        expectColours(form, kCopyMenu, &Form1::Label19);
    }
}

// A fast move can skip the strip of surface around a Quick Menu label: the
// label then stays lit until the surface or another member is hovered.
TEST_F(HoverTest, QuickMenuLabelStaysLitUntilTheSurfaceOrAnotherMemberIsHovered) {
    // Where text is null the control has no handler that writes one, so Label4's text must still
    // be there.
    const struct {
        const char* name;
        Move move;
        const char* text; // nullptr: the lit label's own text stays
    } next[] = {
        {"Label5", to<&Form1::Label5>, "Read The Sign"},
        {"Label11", to<&Form1::Label11>, nullptr},
        {"Image1", to<&Form1::Image1>, "[That Is Orvid]"},
        {"Frame1", toFrame1, "By: Orvid [RV]"},
        {"Drive1", to<&Form1::Drive1>, nullptr},
        {"Dir1", to<&Form1::Dir1>, "Select Jazz 2 Directory"},
        {"Text4", to<&Form1::Text4>, "Your Current Directory"},
        {"Text2", to<&Form1::Text2>, "Information"},
        {"Tileset", to<&Form1::Tileset>, "Tilesets In Current Directory"},
        {"Music", to<&Form1::Music>, "Mod / J2B Files In Current Directory"},
        {"Level", to<&Form1::Level>, "Level Files In Current Directory"},
        {"TileCount", to<&Form1::TileCount>, "1 Tilesets In Current Directory"},
        {"MusicCount", to<&Form1::MusicCount>, "2 Mod / J2Bs In Current Directory"},
        {"LevelCount", to<&Form1::LevelCount>, "3 Levelfiles In Current Directory"},
        {"TileName", to<&Form1::TileName>, nullptr},
        {"MusicName", to<&Form1::MusicName>, nullptr},
        {"LevelName", to<&Form1::LevelName>, nullptr},
        {"Label13", to<&Form1::Label13>, nullptr},
        {"Label14", to<&Form1::Label14>, nullptr},
        {"Label15", to<&Form1::Label15>, nullptr},
    };
    Form1& form = test::showForm1();
    for (const auto& n : next) {
        SCOPED_TRACE(n.name);
        // Hovered anew for each entry to put its text back. Label5 leaves "Read The Sign", and
        // without this move the Label11 entry after it would find that instead of Label4's text.
        test::moveTo(form.Label4);
        n.move(form);
        EXPECT_EQ(form.Text2.text(), n.text ? n.text : "Launch The Selected Level Thru Jazz2");
        expectColours(form, kQuickMenu, &Form1::Label4);
    }

    test::moveTo(form.Label4);
    // The counterpart to the loop: the surface does clear the set.
    toSurface(form);
    expectColours(form, kQuickMenu, nullptr);

    // Straight from one member to the next with no surface between them: lighting Label8 must
    // itself blacken Label3.
    test::moveTo(form.Label3);
    expectColours(form, kQuickMenu, &Form1::Label3);
    test::moveTo(form.Label8);
    expectColours(form, kQuickMenu, &Form1::Label8);
    EXPECT_EQ(form.Text2.text(), "Delete Selected Level");
}

// The surface never resets a Copy Menu label, and switching panels changes no
// colour; each set is reset only by its own panel.
TEST_F(HoverTest, EachSetKeepsItsColoursUntilItsOwnPanelResetsIt) {
    Form1& form = test::showForm1();
    test::moveTo(form.Label3);
    // From here Label3 stays lit behind the panel until the first surface move in the loop below.
    showPanel(form, Panel::Copy);
    expectColours(form, kQuickMenu, &Form1::Label3);
    test::moveTo(form.Label20);
    expectColours(form, kCopyMenu, &Form1::Label20);

    // Everything here except the surface lies on a panel, in Frame1 or in the Copy Menu, and none
    // of it may reset Label20. Picture1's own area is left out because it does reset the set; it
    // has its turn further down.
    const struct {
        const char* name;
        Move move;
    } elsewhere[] = {
        {"surface", toSurfaceBelowLists}, {"Dir1", to<&Form1::Dir1>},
        {"Label12", to<&Form1::Label12>}, {"Label16", to<&Form1::Label16>},
        {"Label17", to<&Form1::Label17>}, {"Drive2", to<&Form1::Drive2>},
        {"Dir2", to<&Form1::Dir2>},       {"Text1", to<&Form1::Text1>},
        {"Image2", to<&Form1::Image2>},   {"surface again", toSurfaceBelowLists},
    };
    for (const auto& e : elsewhere) {
        SCOPED_TRACE(e.name);
        e.move(form);
        // Checked after each move, so a failure names the control that disturbed the set.
        expectColours(form, kCopyMenu, &Form1::Label20);
    }
    // The surface move reset the Quick Menu set behind the panel.
    expectColours(form, kQuickMenu, nullptr);

    // Lights Label7 while Label20 is still red, so that both sets have a lit label when the panel
    // changes back.
    showPanel(form, Panel::Quick);
    test::moveTo(form.Label7);
    showPanel(form, Panel::Copy);
    expectColours(form, kCopyMenu, &Form1::Label20);
    expectColours(form, kQuickMenu, &Form1::Label7);

    // Resets only the Copy Menu set: Label20 turns black while Label7, belonging to the other
    // panel, stays red.
    toPicture1(form);
    expectColours(form, kCopyMenu, nullptr);
    expectColours(form, kQuickMenu, &Form1::Label7);
    EXPECT_EQ(form.Text2.text(), "By: Orvid [RV]");

    test::moveTo(form.Label18);
    expectColours(form, kCopyMenu, &Form1::Label18);
    // Moving directly between two members passes the light on, as in the Quick Menu set.
    test::moveTo(form.Label19);
    expectColours(form, kCopyMenu, &Form1::Label19);
    showPanel(form, Panel::Quick);
    expectColours(form, kQuickMenu, &Form1::Label7);
}

// Uses its own folder instead of the HoverTest fixture, because the counts must start at zero and
// change while the window is open.
TEST(HoverCounts, DescribeTheCountShownAtTheMoment) {
    GameFolder folder;
    // All the game files go into this subfolder, so the folder entered first has nothing for the
    // three lists to count.
    folder.addFolder("sub");
    for (const char* name :
         {"sub/a.j2l", "sub/b.j2l", "sub/x.it", "sub/y.s3m", "sub/z.j2b", "sub/t.j2t"})
        folder.addFile(name, 1);
    test::enterFolder(folder.nativePath());
    test::RecordingServices recorder;
    Form1& form = test::showForm1();

    // The three music files have different extensions, x.it, y.s3m and z.j2b, and still make one
    // count of 3.
    const struct {
        const char* name;
        Move move;
        const char* before;
        const char* after;
    } counts[] = {
        {"LevelCount", to<&Form1::LevelCount>, "0 Levelfiles In Current Directory",
         "2 Levelfiles In Current Directory"},
        {"MusicCount", to<&Form1::MusicCount>, "0 Mod / J2Bs In Current Directory",
         "3 Mod / J2Bs In Current Directory"},
        {"TileCount", to<&Form1::TileCount>, "0 Tilesets In Current Directory",
         "1 Tilesets In Current Directory"},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.name);
        test::moveTo(form.Drive1); // a move elsewhere first, with no effect
        c.move(form);
        EXPECT_EQ(form.Text2.text(), c.before);
    }
    // Opening the entry changes the lists' folder under the same window. A text composed once at
    // start-up would still say 0 in the second loop.
    test::openEntry(form.Dir1, "sub");
    for (const auto& c : counts) {
        SCOPED_TRACE(c.name);
        test::moveTo(form.Drive1);
        c.move(form);
        EXPECT_EQ(form.Text2.text(), c.after);
    }
}

// Label19 and Label20 have no colour of their own in the design: they show the
// default label colour until the first hover in their panel. A default that is
// not black makes that visible.
struct FirstCopyHover {
    // Names the row for the test's suffix; the same rules for unique, plain names apply.
    const char* name;
    Move move;
    // Null for Picture1, whose hover must leave all three labels black.
    LabelOf red;
};

using test::PrintTo;

class FirstCopyMenuHoverTest : public HoverTest,
                               public ::testing::WithParamInterface<FirstCopyHover> {};

TEST_P(FirstCopyMenuHoverTest, SetsAllThreeExplicitly) {
    // A desktop scheme with another button text colour: the window keeps the
    // old platform's, black, as the default.
    struct RestorePalette {
        // Takes the current palette when the object is created. The destructor puts it back even
        // if an ASSERT ends the test early; the palette belongs to the whole application and would
        // otherwise reach later tests.
        QPalette desktop = QApplication::palette();
        ~RestorePalette() { QApplication::setPalette(desktop); }
    } restore;
    QPalette palette = restore.desktop;
    palette.setColor(QPalette::ButtonText, QColor(20, 90, 160));
    QApplication::setPalette(palette);
    // Read only after the palette has changed, so the check below proves that the default does not
    // follow the desktop's (20, 90, 160).
    const QColor fallback = Label::defaultForeColor();
    ASSERT_EQ(fallback, kBlack);

    Form1& form = test::showForm1();
    // Moves made before the Copy Menu is first opened; none of them may touch that panel's labels.
    const Move before[] = {toSurface, to<&Form1::Label3>, toFrame1};
    for (Move m : before)
        m(form);
    showPanel(form, Panel::Copy);
    // Hovers with the panel open that still set no label colour. Picture1 is absent because it is
    // one of the moves under test.
    const Move inPanel[] = {to<&Form1::Dir2>, to<&Form1::Text1>, to<&Form1::Image2>,
                            toSurfaceBelowLists};
    for (Move m : inPanel)
        m(form);
    // Label18 is compared with black itself, the other two with the toolkit's default they are
    // expected to still show.
    EXPECT_EQ(form.Label18.foreColor(), kBlack);
    EXPECT_EQ(form.Label19.foreColor(), fallback);
    EXPECT_EQ(form.Label20.foreColor(), fallback);

    // The first hover that colours this set. For the Label19 row it must turn Label19 red and the
    // other two black; for Picture1 all three black.
    GetParam().move(form);
    expectColours(form, kCopyMenu, GetParam().red);
}

INSTANTIATE_TEST_SUITE_P(
    Copy, FirstCopyMenuHoverTest,
    ::testing::Values(FirstCopyHover{"Picture1", toPicture1, nullptr},
                      FirstCopyHover{"Label18", to<&Form1::Label18>, &Form1::Label18},
                      FirstCopyHover{"Label19", to<&Form1::Label19>, &Form1::Label19},
                      FirstCopyHover{"Label20", to<&Form1::Label20>, &Form1::Label20}),
    test::RowName());

} // namespace
} // namespace lumiver

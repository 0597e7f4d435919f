// SPDX-License-Identifier: GPL-3.0-or-later
#include <QIcon>
#include <QPixmap>
#include <optional>
#include <span>

#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

const QColor kFormBack(255, 128, 255);
const QColor kListBack(255, 192, 255);
const QColor kNameBack(255, 0, 255);
const QColor kPanelBack(192, 192, 255);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);

const FontSpec kComicBold{"Comic Sans MS", 8.25, true, false};
const FontSpec kComicBoldItalic{"Comic Sans MS", 8.25, true, true};
const FontSpec kComicSmall{"Comic Sans MS", 6, true, false};
const FontSpec kTekton{"Tekton", 9.75, true, false};
const FontSpec kGothicBold{"Century Gothic", 8.25, true, false};
const FontSpec kGothic{"Century Gothic", 8.25, false, false};

struct LabelDesign {
    Label Form1::*label;
    int left, top, width, height;
    const char* caption;
    int tabIndex;
};

// What a group of labels shares: all in Century Gothic bold. No back colour
// draws none (transparent); no fore colour keeps the toolkit's default.
struct LabelLook {
    std::optional<QColor> back;
    std::optional<QColor> fore;
    Alignment alignment;
};

void layOutLabels(Form1& form, std::span<const LabelDesign> labels, const LabelLook& look) {
    for (const LabelDesign& d : labels) {
        Label& l = form.*d.label;
        l.setBounds(d.left, d.top, d.width, d.height);
        l.setCaption(d.caption);
        if (look.back)
            l.setBackColor(*look.back);
        else
            l.setTransparent();
        if (look.fore)
            l.setForeColor(*look.fore);
        l.setFont(kGothicBold);
        l.setAlignment(look.alignment);
        l.setTabIndex(d.tabIndex);
    }
}

} // namespace

void Form1::preloadFonts() {
    lumiver::preloadFonts(
        {kComicBold, kComicBoldItalic, kComicSmall, kTekton, kGothicBold, kGothic});
}

void Form1::layOut() {
    setCaption("Lumiver - Easter Edition '01");
    setCaptionOnlyTitleBar();
    setClientSize(6615, 4455);
    setBackColor(kFormBack);
    QIcon icon;
    icon.addFile(":/assets/icon-16.png", QSize(16, 16));
    icon.addFile(":/assets/icon-32.png", QSize(32, 32));
    setIcon(icon);

    // Source pane.
    Frame1.setBounds(120, 120, 4215, 1695);
    Frame1.setBackColor(kFormBack);
    Frame1.setTabIndex(0);
    Drive1.setBounds(0, 0, 4215, 360);
    Drive1.setColors(kListBack, kBlack);
    Drive1.setFont(kComicBold);
    Drive1.setTabIndex(2);
    Dir1.setBounds(0, 480, 4215, 1170);
    Dir1.setColors(kListBack, kBlack);
    Dir1.setFont(kComicBold);
    Dir1.setTabIndex(1);

    Text4.setBounds(120, 1800, 4215, 285);
    Text4.setFont(kComicBoldItalic);
    Text4.setTabIndex(10);
    Text2.setBounds(120, 2160, 4215, 285);
    Text2.setFont(kComicBold);
    Text2.setTabIndex(6);
    for (TextBox* box : {&Text4, &Text2}) {
        box->setColors(kListBack, kBlack);
        box->setAlignment(Alignment::Center);
        box->setLocked(true);
    }

    // The three columns, tilesets to levels from the left; the kind table
    // gives each column's controls.
    struct Column {
        Kind kind;
        int left, width;
        int listTab, countTab, nameTab, sizeTab;
    };
    const Column columns[] = {
        {Kind::Tileset, 120, 1215, 3, 7, 11, 25},
        {Kind::Music, 1560, 1335, 4, 8, 12, 26},
        {Kind::Level, 3120, 1215, 5, 9, 13, 27},
    };
    for (const Column& c : columns) {
        const KindGroup& group = kindGroup(c.kind);
        FileListBox& list = this->*group.list;
        list.setBounds(c.left, 2520, c.width, 810);
        list.setColors(kListBack, kBlack);
        list.setFont(kComicBold);
        // The design also lists system files; Linux has no such attribute
        // to hide a file by, so there is nothing to set.
        list.setPattern(group.pattern);
        list.setTabIndex(c.listTab);
        Label& count = this->*group.count;
        count.setBounds(c.left, 3600, c.width, 255);
        count.setCaption("0");
        count.setBackColor(kFormBack);
        count.setForeColor(kBlack);
        count.setFont(kComicBold);
        count.setAlignment(Alignment::Center);
        count.setTabIndex(c.countTab);
        TextBox& name = this->*group.name;
        name.setBounds(c.left, 3840, c.width, 285);
        name.setColors(kNameBack, kBlue);
        name.setFont(kComicSmall);
        name.setAlignment(Alignment::Center);
        name.setLocked(true);
        name.setTabIndex(c.nameTab);
        Label& size = this->*group.size;
        size.setBounds(c.left, 4200, c.width, 255);
        size.setTransparent();
        size.setForeColor(kBlack);
        size.setFont(kTekton);
        size.setAlignment(Alignment::Center);
        size.setTabIndex(c.sizeTab);
    }

    // Quick Menu panel: the heading and nine action labels, one under another.
    const LabelDesign quickMenu[] = {
        {&Form1::Label5, 4560, 120, 1935, 255, "~-o.Quick Menu.o-~", 18},
        {&Form1::Label1, 4560, 480, 1935, 255, "Launch Level In JCS", 14},
        {&Form1::Label4, 4560, 840, 1935, 255, "Launch Level In Jazz2", 17},
        {&Form1::Label2, 4560, 1200, 1935, 255, "Play Music File", 15},
        {&Form1::Label6, 4560, 1560, 1935, 255, "Launch J2O", 19},
        {&Form1::Label7, 4560, 1920, 1935, 255, "E-mail Me", 20},
        {&Form1::Label3, 4560, 2280, 1935, 255, "Quit Program", 16},
        {&Form1::Label8, 4560, 2640, 1935, 255, "Delete Level", 21},
        {&Form1::Label9, 4560, 3000, 1935, 255, "Delete Music File", 22},
        {&Form1::Label10, 4560, 3360, 1935, 255, "Delete Tileset", 23},
    };
    layOutLabels(*this, quickMenu, {kFormBack, kBlack, Alignment::Center});

    // Copy Menu panel, lying over the Quick Menu panel when shown.
    Picture1.setBounds(4449, 9, 2175, 4455);
    Picture1.setBackColor(kPanelBack);
    Picture1.setTabIndex(28);
    Picture1.setTakesFocus(true);
    Picture1.setVisible(false);
    const LabelDesign headings[] = {
        {&Form1::Label12, 120, 120, 1935, 255, "~-o.Copy Menu.o-~", 30},
        {&Form1::Label17, 120, 480, 1935, 255, "Copy File To:", 33},
    };
    layOutLabels(*this, headings, {kPanelBack, kBlack, Alignment::Center});
    Drive2.setBounds(120, 720, 1935, 360);
    Drive2.setColors(kPanelBack, Label::defaultForeColor());
    Drive2.setFont(kGothic);
    Drive2.setTabIndex(31);
    Dir2.setBounds(120, 1080, 1935, 1440);
    Dir2.setColors(kPanelBack, Label::defaultForeColor());
    Dir2.setFont(kGothic);
    Dir2.setTabIndex(32);
    Text1.setBounds(120, 2640, 1935, 285);
    Text1.setColors(kPanelBack, Label::defaultForeColor());
    Text1.setFont(kGothic);
    Text1.setAlignment(Alignment::Left);
    Text1.setLocked(true);
    Text1.setTabIndex(34);
    const LabelDesign copyMenu[] = {
        {&Form1::Label18, 120, 3000, 1935, 230, "Copy <Music> File", 35},
        {&Form1::Label19, 120, 3240, 1935, 230, "Copy <Tileset> File", 36},
        {&Form1::Label20, 120, 3480, 1935, 230, "Copy <Level> File", 37},
    };
    layOutLabels(*this, copyMenu, {std::nullopt, std::nullopt, Alignment::Center});
    // Only the first copy label has a colour of its own in the design; the
    // other two show the default until the first hover in the panel.
    Label18.setForeColor(kBlack);

    // The signature at the foot of each panel: the panel picture and the
    // author's name beside it.
    const QPixmap panelPicture(":/assets/panel.png");
    const struct {
        Image* image;
        int left, top;
    } pictures[] = {{&Image1, 4560, 3840}, {&Image2, 105, 3830}};
    for (const auto& p : pictures) {
        p.image->setBounds(p.left, p.top, 495, 495);
        p.image->setPicture(panelPicture);
        p.image->setStretch(true);
        p.image->setBorder(true);
    }
    const LabelDesign names[] = {
        {&Form1::Label11, 5160, 3960, 1455, 255, "Orvid [RV]", 24},
        {&Form1::Label16, 705, 3950, 1455, 255, "Orvid [RV]", 29},
    };
    layOutLabels(*this, names, {std::nullopt, kBlue, Alignment::Left});

    Line1.setPoints(4440, 0, 4440, 4440);
    Line1.setColor(kBlack);
    Line2.setPoints(0, 0, 6600, 0);
    Line2.setColor(Label::defaultForeColor());

    // What screen readers call the lists, boxes and panel; labels speak their
    // captions.
    struct AccessibleName {
        Control* control;
        const char* name;
    };
    const AccessibleName accessibleNames[] = {
        {&Drive1, "Source drive"},
        {&Dir1, "Source folder"},
        {&Text4, "Source directory"},
        {&Text2, "Information"},
        {&Tileset, "Tilesets"},
        {&Music, "Music"},
        {&Level, "Levels"},
        {&TileName, "Selected tileset"},
        {&MusicName, "Selected music file"},
        {&LevelName, "Selected level"},
        {&Picture1, "Copy Menu"},
        {&Drive2, "Destination drive"},
        {&Dir2, "Destination folder"},
        {&Text1, "Destination directory"},
    };
    for (const AccessibleName& n : accessibleNames)
        n.control->setAccessibleName(n.name);

    // Stacking: at the two seams the text box lies on top; the lines over the
    // pane; Picture1 above everything.
    Text4.bringToFront();
    for (const Column& c : columns)
        (this->*kindGroup(c.kind).name).bringToFront();
    Line1.bringToFront();
    Line2.bringToFront();
    Picture1.bringToFront();
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/hover.h"

#include <span>

#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {

using namespace Qt::StringLiterals;

namespace {

using LabelOf = Label Form1::*;
using LabelSet = std::span<const LabelOf>;

// The action labels that light up, top to bottom as the panels show them.
constexpr LabelOf kQuickMenu[] = {&Form1::Label1, &Form1::Label4, &Form1::Label2,
                                  &Form1::Label6, &Form1::Label7, &Form1::Label3,
                                  &Form1::Label8, &Form1::Label9, &Form1::Label10};
constexpr LabelOf kCopyMenu[] = {&Form1::Label18, &Form1::Label19, &Form1::Label20};

const QColor kHighlight(255, 0, 0);
const QColor kNormal(0, 0, 0);

// What a mouse move over one control does. Texts are literals that Text2
// shares, so a move allocates nothing but a count description.
struct HoverRow {
    Handler& (*event)(Form1&);
    QString text;
    // The control moved over; none for the window surface.
    Control* (*control)(Form1&) = nullptr;
    // A count label whose caption, read at the event, goes before the text.
    LabelOf captionFirst = nullptr;
    // The set whose colours the move sets: `lit` red, the others black; no
    // `lit` sets them all black.
    LabelSet set = {};
    LabelOf lit = nullptr;
    // Runs last.
    void (*then)(Form1&) = nullptr;
};

template <auto control> Handler& on(Form1& form) { return (form.*control).MouseMove; }
template <auto control> Control* of(Form1& form) { return &(form.*control); }

Handler& onSurface(Form1& form) { return form.MouseMove; }

template <auto control> HoverRow says(QString text) {
    return {on<control>, std::move(text), of<control>};
}

template <LabelOf count> HoverRow counts(QString text) {
    return {on<count>, std::move(text), of<count>, count};
}

template <LabelOf label> HoverRow lights(LabelSet set, QString text) {
    return {on<label>, std::move(text), of<label>, nullptr, set, label};
}

template <auto control> HoverRow resets(LabelSet set, QString text) {
    return {on<control>, std::move(text), of<control>, nullptr, set};
}

const HoverRow kHoverTable[] = {
    // The window surface: the strip between controls, where a pointer leaving
    // a Quick Menu label passes; it also keeps the lists on Dir1's folder.
    {onSurface, u"By: Orvid [RV]"_s, nullptr, nullptr, kQuickMenu, nullptr, repoint},
    says<&Form1::Frame1>(u"By: Orvid [RV]"_s),
    says<&Form1::Dir1>(u"Select Jazz 2 Directory"_s),
    says<&Form1::Text4>(u"Your Current Directory"_s),
    says<&Form1::Text2>(u"Information"_s),
    says<&Form1::Level>(u"Level Files In Current Directory"_s),
    says<&Form1::Music>(u"Mod / J2B Files In Current Directory"_s),
    says<&Form1::Tileset>(u"Tilesets In Current Directory"_s),
    counts<&Form1::LevelCount>(u" Levelfiles In Current Directory"_s),
    counts<&Form1::MusicCount>(u" Mod / J2Bs In Current Directory"_s),
    counts<&Form1::TileCount>(u" Tilesets In Current Directory"_s),
    says<&Form1::Label5>(u"Read The Sign"_s),
    lights<&Form1::Label1>(kQuickMenu, u"Launch The Selected Level Thru JCS"_s),
    lights<&Form1::Label4>(kQuickMenu, u"Launch The Selected Level Thru Jazz2"_s),
    lights<&Form1::Label2>(kQuickMenu, u"Play Selected Music File"_s),
    lights<&Form1::Label6>(kQuickMenu, u"Head Over To Jazz 2 Online"_s),
    lights<&Form1::Label7>(kQuickMenu, u"E-mail Orvid [RV]"_s),
    lights<&Form1::Label3>(kQuickMenu, u"Exit Lumiver"_s),
    lights<&Form1::Label8>(kQuickMenu, u"Delete Selected Level"_s),
    lights<&Form1::Label9>(kQuickMenu, u"Delete Music File"_s),
    lights<&Form1::Label10>(kQuickMenu, u"Delete Selected Tileset"_s),
    says<&Form1::Image1>(u"[That Is Orvid]"_s),
    resets<&Form1::Picture1>(kCopyMenu, u"By: Orvid [RV]"_s),
    says<&Form1::Dir2>(u"Choose Your Destination Directory"_s),
    says<&Form1::Text1>(u"Destination Directory"_s),
    lights<&Form1::Label18>(kCopyMenu, u"Copy Selected Music File To Destination Dir"_s),
    lights<&Form1::Label19>(kCopyMenu, u"Copy Selected Tileset File To Destination Dir"_s),
    lights<&Form1::Label20>(kCopyMenu, u"Copy Selected Level File To Destination Dir"_s),
    says<&Form1::Image2>(u"[That Is Orvid]"_s),
};

void hover(Form1& form, const HoverRow& row) {
    // Every assignment is made on every move; the toolkit makes an unchanged
    // colour or text cost next to nothing.
    for (const LabelOf member : row.set)
        (form.*member).setForeColor(member == row.lit ? kHighlight : kNormal);
    if (row.captionFirst)
        form.Text2.setText((form.*row.captionFirst).caption() + row.text);
    else
        form.Text2.setText(row.text);
    if (row.then)
        row.then(form);
}

} // namespace

void wireFeedback(Form1& form) {
    for (const HoverRow& row : kHoverTable) {
        row.event(form) = [&form, &row] { hover(form, row); };
        // What the pointer would say is what a screen reader says the
        // control is for; a count's words follow its changing caption, so
        // it has none.
        if (row.control && !row.captionFirst)
            row.control(form)->setAccessibleDescription(row.text);
    }
}

} // namespace lumiver

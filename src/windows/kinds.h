// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The three kinds of game file and the controls of Form1 that belong to each:
// the one table that the layout, the source pane and the file operations
// read, so that no handler spells out a kind's controls again.

#include <QString>
#include <cstddef>
#include <iterator>
#include <span>

#include "windows/form1.h"

namespace lumiver {

enum class Kind { Level, Music, Tileset };

struct KindGroup {
    Kind kind;
    FileListBox Form1::*list;
    Label Form1::*count;
    TextBox Form1::*name;
    Label Form1::*size;
    const char* pattern;
    // The Quick Menu label that deletes the kind's selected file, and what it
    // says when nothing is selected.
    Label Form1::*deleteLabel;
    const char* deleteNothingSelected;
    // The Copy Menu label that copies it, and what that one says.
    Label Form1::*copyLabel;
    const char* copyNothingSelected;
};

inline constexpr KindGroup kKinds[] = {
    {Kind::Level, &Form1::Level, &Form1::LevelCount, &Form1::LevelName, &Form1::Label15, "*.j2l",
     &Form1::Label8, "Select A Level File First Please", &Form1::Label20,
     "Please Select A Level File First"},
    {Kind::Music, &Form1::Music, &Form1::MusicCount, &Form1::MusicName, &Form1::Label14,
     "*.mod;*.s3m;*.xm;*.it;*.j2b", &Form1::Label9, "Select A Music File First Please",
     &Form1::Label18, "Please Select A Music File First"},
    {Kind::Tileset, &Form1::Tileset, &Form1::TileCount, &Form1::TileName, &Form1::Label13, "*.j2t",
     &Form1::Label10, "Select A Tileset File First Please", &Form1::Label19,
     "Please Select A Tileset File First"},
};

// The orders in which the window's steps visit the kinds. They differ from
// step to step, and the steps keep them.
// Re-pointing the lists.
inline constexpr Kind kRepointOrder[] = {Kind::Music, Kind::Level, Kind::Tileset};
// Writing the count labels, and emptying the name boxes after a folder change.
inline constexpr Kind kCountOrder[] = {Kind::Tileset, Kind::Level, Kind::Music};
// Emptying the size labels.
inline constexpr Kind kSizeOrder[] = {Kind::Music, Kind::Tileset, Kind::Level};

// The rows stand in the order of the kinds, so a kind finds its row directly.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        if (kKinds[i].kind != Kind(i))
            return false;
    }
    return std::size(kKinds) == 3;
}());

constexpr const KindGroup& kindGroup(Kind kind) { return kKinds[std::size_t(kind)]; }

// One kind's handler for the Click of one of its controls.
struct KindClick {
    Kind kind;
    void (*handler)(Form1&);
};

// Wires each kind's `control` (a control of the group: the list, the delete
// label, the copy label) to run that kind's handler when clicked.
template <class C>
void wireKindClicks(Form1& form, C Form1::*KindGroup::*control, std::span<const KindClick> clicks) {
    for (const KindClick& click : clicks)
        (form.*(kindGroup(click.kind).*control)).Click = [&form, handler = click.handler] {
            handler(form);
        };
}

// Points the three file lists at Dir1's folder, Music, Level, Tileset; a list
// already showing it is not read again.
void repoint(Form1& form);

// A list's count as plain decimal digits.
QString countText(const FileListBox& list);

// Writes each count label from its list, in the count order.
void writeCounts(Form1& form);

// Selects the entry named exactly `name` and raises the list's Click, as a
// click on it would; false when the list has no such entry.
bool selectAsClicked(FileListBox& list, const QString& name);

} // namespace lumiver

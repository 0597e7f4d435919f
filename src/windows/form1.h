// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Form1, the working window. The Source pane (left) picks a folder and lists
// its levels, music files and tilesets; the right-hand column shows the Quick
// Menu panel or, over it, the Copy Menu panel (Picture1). The controls carry
// all state. This folder owns the layout, the kind table (kinds.h), the panel
// switching, the load sequence and quitting; the feature folders own the
// other handlers: source_pane/ (browsing, counts, selection details),
// file_ops/ (delete, destination pane, copy), launch/ (game, editor, player,
// site, mail), feedback/ (information line and hover colours). app/ wires
// them onto each new Form1 (Form1::wire), so the features depend on this
// folder and never the other way round.

#include "platform/toolkit/dir_list_box.h"
#include "platform/toolkit/drive_list_box.h"
#include "platform/toolkit/file_list_box.h"
#include "platform/toolkit/frame.h"
#include "platform/toolkit/image.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/line.h"
#include "platform/toolkit/menu_command.h"
#include "platform/toolkit/sole_window.h"
#include "platform/toolkit/textbox.h"

namespace lumiver {

class Form1 : public SoleWindow<Form1> {
public:
    // Queues the window's fonts to load while the application is idle, so
    // that the window, made later, need not wait for them.
    static void preloadFonts();

    // Source pane.
    Frame Frame1{*this};
    DriveListBox Drive1{Frame1};
    DirListBox Dir1{Frame1, Drive1};
    TextBox Text4{*this};
    TextBox Text2{*this};
    FileListBox Tileset{*this};
    FileListBox Music{*this};
    FileListBox Level{*this};
    Label TileCount{*this};
    Label MusicCount{*this};
    Label LevelCount{*this};
    TextBox TileName{*this};
    TextBox MusicName{*this};
    TextBox LevelName{*this};
    Label Label13{*this};
    Label Label14{*this};
    Label Label15{*this};

    // Quick Menu panel.
    Label Label5{*this};
    Label Label1{*this};
    Label Label4{*this};
    Label Label2{*this};
    Label Label6{*this};
    Label Label7{*this};
    Label Label3{*this};
    Label Label8{*this};
    Label Label9{*this};
    Label Label10{*this};
    Image Image1{*this};
    Label Label11{*this};

    // Copy Menu panel.
    PictureBox Picture1{*this};
    Label Label12{Picture1};
    Label Label17{Picture1};
    DriveListBox Drive2{Picture1};
    DirListBox Dir2{Picture1, Drive2};
    TextBox Text1{Picture1};
    Label Label18{Picture1};
    Label Label19{Picture1};
    Label Label20{Picture1};
    Image Image2{Picture1};
    Label Label16{Picture1};

    Line Line1{*this};
    Line Line2{*this};

    MenuCommand mnuQuickMenu{*this, "Quick Menu"};
    MenuCommand mnuCopyMenu{*this, "Copy Menu"};

private:
    friend class SoleWindow<Form1>;
    Form1();
    void layOut();
};

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// F5: every list reads its folder again, the counts follow, and a file still
// there stays selected with its details read afresh; the name box and size
// of one that is gone are emptied.
void readListsAgain(Form1& form);

// The keyboard's way to the actions, since the labels take no focus: Delete
// in a file list deletes that kind's selected file, the Menu key or
// Shift+F10 there opens a menu of the kind's actions, Ctrl+Q quits and F5
// reads the lists again. Each runs the handler of the label it stands for,
// read when the key comes, so the features may wire the labels later.
void wireKeys(Form1& form);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_pane/source_browsing.h"

#include "platform/system/file_names.h"
#include "windows/follow_drive.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

// The source directory text: the path with one separator appended, always.
void writeSourceDirectoryText(Form1& form) { form.Text4.setText(form.Dir1.path() + kSeparator); }

void emptySizeLabels(Form1& form) {
    for (const Kind kind : kSizeOrder)
        (form.*kindGroup(kind).size).setCaption(QString());
}

// Unlike Dir1_Change, this leaves counts, names and sizes alone, so moving the focus or pressing a
// key does not itself clear a selection.
void focusAndKeyUpdate(Form1& form) {
    writeSourceDirectoryText(form);
    repoint(form);
}

} // namespace

// showSourceFolderAgain raises this handler too, and relies on it for the counts, the directory
// text and the emptied selections.
void Dir1_Change(Form1& form) {
    repoint(form);
    writeCounts(form);
    // The separator at the end matters: showSelection appends the bare file name to this text to
    // form a path.
    writeSourceDirectoryText(form);
    for (const Kind kind : kCountOrder)
        (form.*kindGroup(kind).name).setText(QString());
    emptySizeLabels(form);
}

void Dir1_GotFocus(Form1& form) { focusAndKeyUpdate(form); }
void Dir1_LostFocus(Form1& form) { focusAndKeyUpdate(form); }
void Dir1_KeyDown(Form1& form) { focusAndKeyUpdate(form); }
void Dir1_KeyPress(Form1& form) { focusAndKeyUpdate(form); }
void Dir1_KeyUp(Form1& form) { focusAndKeyUpdate(form); }

void Drive1_Change(Form1& form) {
    // Emptied before the drive is tried, so the sizes stay empty even when followDrive fails twice
    // and Dir1 keeps its folder. The name boxes are not cleared here.
    emptySizeLabels(form);
    followDrive(form.Drive1, form.Dir1);
}

void wireSourceBrowsing(Form1& form) {
    form.Dir1.Change = [&form] { Dir1_Change(form); };
    form.Dir1.GotFocus = [&form] { Dir1_GotFocus(form); };
    form.Dir1.LostFocus = [&form] { Dir1_LostFocus(form); };
    form.Dir1.KeyDown = [&form] { Dir1_KeyDown(form); };
    form.Dir1.KeyPress = [&form] { Dir1_KeyPress(form); };
    form.Dir1.KeyUp = [&form] { Dir1_KeyUp(form); };
    form.Drive1.Change = [&form] { Drive1_Change(form); };
}

} // namespace lumiver

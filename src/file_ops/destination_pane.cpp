// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_ops/destination_pane.h"

#include "platform/system/file_names.h"
#include "windows/follow_drive.h"
#include "windows/form1.h"

namespace lumiver {

namespace {

// The separator goes on whatever the path ends with, so "/" gives "//";
// the file services take a doubled separator as one.
void writeDestinationDirectoryText(Form1& form) {
    form.Text1.setText(form.Dir2.path() + kSeparator);
}

} // namespace

void Dir2_Change(Form1& form) { writeDestinationDirectoryText(form); }

void Dir2_GotFocus(Form1& form) { writeDestinationDirectoryText(form); }

// Unlike the source drive, choosing a destination drive clears nothing: the
// selections still name files in the source folder.
void Drive2_Change(Form1& form) { followDrive(form.Drive2, form.Dir2); }

void wireDestinationPane(Form1& form) {
    form.Dir2.Change = [&form] { Dir2_Change(form); };
    form.Dir2.GotFocus = [&form] { Dir2_GotFocus(form); };
    form.Drive2.Change = [&form] { Drive2_Change(form); };
}

} // namespace lumiver

#pragma once

#include <QString>

// Re-pointing and the count text belong to the kind table.
#include "windows/kinds.h"

namespace lumiver {

class DriveListBox;
class DirListBox;

// Moves `dir` to the drive chosen in `drive`. A drive that cannot be read
// gets a message, a fresh look at the drives and one more try; when that
// fails too, `drive` goes back to the drive of the folder `dir` still shows
// and the message comes once more. Nothing else is touched.
void followDrive(DriveListBox& drive, DirListBox& dir);

void Dir1_Change(Form1& form);
void Dir1_GotFocus(Form1& form);
void Dir1_LostFocus(Form1& form);
void Dir1_KeyDown(Form1& form);
void Dir1_KeyPress(Form1& form);
void Dir1_KeyUp(Form1& form);
void Drive1_Change(Form1& form);

void wireSourceBrowsing(Form1& form);

} // namespace lumiver

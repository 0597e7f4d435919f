// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class DriveListBox;
class DirListBox;

// Moves `dir` to the drive chosen in `drive`, for either panel's pair of
// lists. A drive that cannot be read gets a message, a fresh look at the
// drives and one more try; when that fails too, `drive` goes back to the
// drive of the folder `dir` still shows and the message comes once more.
// Nothing else is touched.
void followDrive(DriveListBox& drive, DirListBox& dir);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/follow_drive.h"

#include "platform/system/error.h"
#include "platform/toolkit/dir_list_box.h"
#include "platform/toolkit/drive_list_box.h"
#include "platform/toolkit/services.h"

namespace lumiver {

namespace {

QString driveMessage(const QString& driveText) {
    return "Make sure your '" + driveText + "' isn't empty, smart one.";
}

} // namespace

void followDrive(DriveListBox& drive, DirListBox& dir) {
    try {
        dir.setDrive(drive.volume());
        return;
    } catch (const Error&) {
        services().messageBox(driveMessage(drive.drive()));
    }
    drive.refresh();
    try {
        dir.setDrive(drive.volume());
    } catch (const Error&) {
        // The retry failed too: the list goes back to the drive the folder
        // shown lies on, and the user hears why once more.
        const QString failed = drive.drive();
        drive.showDriveOf(dir.path());
        services().messageBox(driveMessage(failed));
    }
}

} // namespace lumiver

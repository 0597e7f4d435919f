// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "platform/system/file_identity.h"
#include "platform/system/folder_identity.h"
#include "platform/system/launch_line.h"
#include "platform/system/trash.h"

namespace lumiver {

// The operating system's services as the program calls them. Every call goes
// through the one installed SystemServices object, so a test can replace a
// single service (record the message boxes, stand in for the desktop's
// program registry) and keep the real ones for the rest.
//
// Paths are full paths formed by the caller; a doubled separator counts as one.
// Failures throw lumiver::Error with a readable reason; the file services throw
// lumiver::FileError (file_error.h), which says what kind of failure it was.
//
// A known FolderId given with a path is the folder that path's last name is
// looked up in, as a list read it: when the path names another folder now,
// the service touches nothing and fails with FileFailure::FolderChanged.
// A known FileIdentity is what the name was when it was selected: when it
// is another file now, or none, the service touches nothing and fails with
// FileFailure::FileChanged.
class SystemServices {
public:
    virtual ~SystemServices() = default;

    // OK-only, no icon, titled "Lumiver", application-modal; returns when closed.
    virtual void messageBox(const QString& text);

    // A question under the title "Lumiver" with two answers; true for `yes`.
    // `no` is the default, and so are Escape and closing the box.
    virtual bool question(const QString& text, const QString& yes, const QString& no);

    // Length in bytes (nothing when the name reaches no file) and identity.
    virtual FileDetails fileDetails(const QString& path, const FolderId& folder = {});

    // Moves the named entry (a link, not its target) to the desktop's Trash.
    // When no trash can take it, nothing is removed and the result says why;
    // throws when it cannot be moved at all.
    virtual TrashResult moveToTrash(const QString& path, const FolderId& folder = {},
                                    const FileIdentity& identity = {});
    // Removes the named entry for good, once the user agreed; throws when it
    // is not gone.
    virtual void deleteForGood(const QString& path, const FolderId& folder = {},
                               const FileIdentity& identity = {});

    // Copies source to a new file target; never replaces, never leaves a partial
    // file behind; throws on any failure.
    virtual void copyFile(const QString& source, const QString& target,
                          const FolderId& sourceFolder = {}, const FolderId& targetFolder = {},
                          const FileIdentity& identity = {});

    // Starts exactly the item of a "start ..." line with its rest as the one
    // argument; returns a task number at once; throws when the item cannot be
    // started. What the started program reports later is told by message box.
    // A known folder is the one the program is looked up and started in, as
    // for the file services (FileFailure::FolderChanged when it is another).
    virtual long launch(const StartLine& line, int windowStyle, const FolderId& folder = {});

    // The old shell call: above 32 on success, 2 file not found, 31 no program.
    // An opener that later finds no program for the file is told by message box.
    // A known folder is the one the file is looked up in; when the path names
    // another folder now, the opener is not started and a FileError says so.
    virtual std::intptr_t shellExecute(void* owner, const char* operation, const char* file,
                                       const char* parameters, const char* directory,
                                       int showCommand, const FolderId& folder = {});

    // Ends the application at once; no further handler runs.
    virtual void endApplication();
};

// The installed services; the real ones unless a test installed others.
SystemServices& services();
// Installs replacement services (not owned); nullptr restores the real ones.
void installServices(SystemServices* replacement);

} // namespace lumiver

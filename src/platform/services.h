#pragma once

#include <QString>
#include <cstdint>

#include "platform/launch_line.h"

namespace lumiver {

// The operating system's services as the program calls them. Every call goes
// through the one installed SystemServices object, so a test can replace a
// single service (record the message boxes, stand in for the desktop's
// program registry) and keep the real ones for the rest.
//
// Paths are full paths formed by the caller; a doubled separator counts as one.
// Failures throw lumiver::Error with a readable reason.
class SystemServices {
public:
    virtual ~SystemServices() = default;

    // OK-only, no icon, titled "Lumiver", application-modal; returns when closed.
    virtual void messageBox(const QString& text);

    // Length in bytes; throws when the file cannot be found.
    virtual std::int64_t fileLength(const QString& path);

    // Removes the named entry (a link, not its target); throws when it is not gone.
    virtual void deleteFile(const QString& path);

    // Copies source to a new file target; never replaces, never leaves a partial
    // file behind; throws on any failure.
    virtual void copyFile(const QString& source, const QString& target);

    // Starts exactly the item of a "start ..." line with its rest as the one
    // argument; returns a task number at once; throws when the item cannot be
    // started. What the started program reports later is told by message box.
    virtual long launch(const StartLine& line, int windowStyle);

    // The old shell call: above 32 on success, 2 file not found, 31 no program.
    // An opener that later finds no program for the file is told by message box.
    virtual std::intptr_t shellExecute(void* owner, const char* operation, const char* file,
                                       const char* parameters, const char* directory,
                                       int showCommand);

    // Ends the application at once; no further handler runs.
    virtual void endApplication();
};

// The installed services; the real ones unless a test installed others.
SystemServices& services();
// Installs replacement services (not owned); nullptr restores the real ones.
void installServices(SystemServices* replacement);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/system/folder_identity.h"
#include "platform/system/launch_line.h"

namespace lumiver::launcher {

// A start or an open whose look-up in its folder is done: what remains is
// to start it, on the interface thread, which touches the folder no more.
struct Prepared;

// Starts exactly the item of a "start ..." line, never through a shell, with
// the line's rest as its one argument; returns a task number (> 0) at once.
// Throws lumiver::Error, with a sentence for the user, when the item cannot be
// started. What a started program reports later (an early failure, an opener
// with no program for the item) is told in a message box once no handler runs.
//
// A known `folder` is the folder a program item is looked up in, as the lists
// read it: the launcher opens the item's folder, compares it with `folder` on
// that open descriptor, finds the program there and starts it relative to the
// same descriptor (its working folder). When the item's folder is another
// folder now, or is gone, nothing starts and a lumiver::FileError says so
// (FileFailure::FolderChanged or FolderGone, FileSide::Source).
long launch(const StartLine& line, int windowStyle, const FolderId& folder = {});

// launch() in two steps. prepareLaunch() opens and checks the folder and finds
// the program in it, which can block while the folder's file system answers:
// it runs on a worker and touches nothing else (it throws as launch() does).
// startPrepared() starts what was found, on the interface thread. A web or
// mail address needs no look-up: lookUpFolder() is empty for it, and
// prepareLaunch() only takes it apart.
QString lookUpFolder(const StartLine& line);
std::shared_ptr<Prepared> prepareLaunch(const StartLine& line, const FolderId& folder = {});
long startPrepared(Prepared& prepared);

// The old shell's document-open call on the desktop's opener. A known
// `folder` is the folder the file's last name is looked up in: when the path
// names another folder now, or the folder is gone, the opener is not started
// and a lumiver::FileError says so, as for launch(). The opener itself opens
// the file by its path after the check.
std::intptr_t shellExecute(void* owner, const char* operation, const char* file,
                           const char* parameters, const char* directory, int showCommand,
                           const FolderId& folder = {});

// shellExecute() in the same two steps: the file's look-up in its folder
// (on a worker), then the opener's start. `file` and `directory` are as
// shellExecute takes them; lookUpFolder() of a document is the folder it
// is looked up in.
QString documentFolder(const char* file, const char* directory);
std::shared_ptr<Prepared> prepareOpen(const char* operation, const char* file,
                                      const char* directory, const FolderId& folder = {});
std::intptr_t startOpen(Prepared& prepared);

// What the launcher tells the interface about the programs it started. The
// interface installs its own once, before anything is started
// (Application::initialize); until then nothing is shown.
struct Notices {
    // A sentence for the user, shown once no handler runs; from any thread.
    std::function<void(const QString&)> tell;
    // A program the user waits for has started (the pointer says so), from
    // any thread; it has ended, on the application's thread.
    std::function<void(qint64)> starting;
    std::function<void(qint64)> ended;
};
void installNotices(Notices notices);
const Notices& notices();

// Hands the error output of every program still in its first seconds to a
// relay at once, as happens before Lumiver ends.
void handOverErrorOutput();

} // namespace lumiver::launcher

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launcher.h"

#include "platform/system/open_results.h"

#include <QByteArray>

#include <utility>

namespace lumiver::launcher {

namespace {
Notices& installed() {
    static Notices n{[](const QString&) {}, [](qint64) {}, [](qint64) {}};
    return n;
}
} // namespace

void installNotices(Notices notices) { installed() = std::move(notices); }

const Notices& notices() { return installed(); }

// windowStyle is accepted and not used: style 2 minimised the old start
// command's own window, never the program it started, and a Linux desktop
// has no portable way to ask a program to start minimised anyway.
long launch(const StartLine& line, int /*windowStyle*/, const FolderId& folderId) {
    return startPrepared(*prepareLaunch(line, folderId));
}

std::intptr_t refusedBeforeLookUp(const char* operation, const char* file) {
    if (operation && QByteArray(operation).compare("open", Qt::CaseInsensitive) != 0)
        return kNoAssociation;
    if (!file || !*file)
        return kFileNotFound;
    return 0;
}

// A document goes to the desktop's opener (on Windows, the shell's open). It
// is not waited for: a started open counts as success; when it finds no
// program for the item, or fails otherwise, or there is no opener at all,
// the user is told. owner and showCommand have no meaning here (the program
// opened gets a normal window); parameters apply only to programs, which
// this call does not start; directory, when given, is the folder a relative
// file is taken from.
std::intptr_t shellExecute(void* /*owner*/, const char* operation, const char* file,
                           const char* /*parameters*/, const char* directory, int /*showCommand*/,
                           const FolderId& folderId) {
    return startOpen(*prepareOpen(operation, file, directory, folderId));
}

} // namespace lumiver::launcher

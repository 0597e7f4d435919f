// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launcher.h"

#include "platform/system/not_available.h"

namespace lumiver::launcher {

// Stubs until CreateProcessW and ShellExecuteExW start programs here: each
// fails with a sentence and nothing starts.

long launch(const StartLine&, int, const FolderId&) { notAvailable("Starting programs"); }

QString lookUpFolder(const StartLine&) { return QString(); }

std::shared_ptr<Prepared> prepareLaunch(const StartLine&, const FolderId&) {
    notAvailable("Starting programs");
}

long startPrepared(Prepared&) { notAvailable("Starting programs"); }

std::intptr_t shellExecute(void*, const char*, const char*, const char*, const char*, int,
                           const FolderId&) {
    notAvailable("Opening files and addresses");
}

QString documentFolder(const char*, const char*) { return QString(); }

std::shared_ptr<Prepared> prepareOpen(const char*, const char*, const char*, const FolderId&) {
    notAvailable("Opening files and addresses");
}

std::intptr_t startOpen(Prepared&) { notAvailable("Opening files and addresses"); }

} // namespace lumiver::launcher

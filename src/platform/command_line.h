// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace lumiver {

// `lumiver [--resume] [FOLDER]`, `--help`/`-h`, `--version`/`-v`. Call first in main(),
// before QApplication exists: it answers --help and --version, refuses what
// it cannot take with one line on stderr, checks that there is a display to
// open windows on, and moves into the folder to start in. Returns the exit
// status when the program ends here, nothing when it goes on.
std::optional<int> takeCommandLine(int argc, char** argv);

// Called once QApplication exists (Application::initialize does): a display
// that could not be opened now ends the program with one line on stderr
// instead of Qt's abort; from here on Qt's messages go their usual way.
void windowSystemOpened();

} // namespace lumiver

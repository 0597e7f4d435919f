// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace lumiver {

// `lumiver [--resume] [FOLDER]`, `--help`/`-h`, `--version`/`-v`. Call first in main(),
// before QApplication exists: it answers --help and --version, refuses what
// it cannot take with one line on stderr, checks that there is a display to
// open windows on, and moves into the folder to start in. Returns the exit
// status when the program ends here, nothing when it goes on.
// The folder checks wait at most two seconds each: a folder that does not
// answer by then is not entered, and the program starts where it was.
std::optional<int> takeCommandLine(int argc, char** argv);

// What the user must hear about the start once the main window is up (a
// folder to start in that did not answer), once; empty when nothing.
QString takeStartNotice();

// Called once QApplication exists (Application::initialize does): a display
// that could not be opened now ends the program with one line on stderr
// instead of Qt's abort; from here on Qt's messages go their usual way.
void windowSystemOpened();

} // namespace lumiver

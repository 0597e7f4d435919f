// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

class Form1;

// The composition root: the one place that knows every feature folder.
// Wires the handlers of every feature onto a new main window.
void wireFeatures(Form1& form);

// Makes every main window from now on come with its features wired, and
// queues its fonts to load while the splash waits. Call once at start-up,
// after Application::initialize(), before any window is made.
void composeApplication();

// Keeps the source folder the main window showed last, for the next
// `--resume`, when the program has ended normally. Call once it has ended
// (after the event loop, or as the session ends); a second call only writes
// the same again.
void keepShownFolderIfEnded();

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QDialog;

namespace lumiver {

class Window;

// The application's lifetime as the program expects it: it ends when no window
// remains loaded and no handler runs, or at once on end().
class Application {
public:
    // Work that can start before QApplication exists; call first in main().
    static void prepare();
    // Font substitutions and other process-wide settings; call once after
    // QApplication exists.
    static void initialize();

    static void end();
    // Called with each window as it goes: when it unloads, and for every
    // window still loaded when the application ends. What outlives a run is
    // taken from the windows here, while their controls still exist.
    static void setWindowGoing(std::function<void(Window&)> hook);
    static bool hasEnded();
    // Back to the state before the first window: the windows go away without
    // raising events and the application has not ended. For a host that runs
    // the program's windows more than once in one process.
    static void restart();

    // Bookkeeping of the toolkit's windows.
    static void windowLoaded(Window* window);
    static void windowUnloaded(Window* window);
    // A window destroyed without unloading (discarded) leaves the
    // bookkeeping; the application does not end for it.
    static void windowDestroyed(Window* window);

    // The window of this application that was active last; Activate fires only
    // when this changes, not when the user comes back from another program.
    static Window* activeWindow();
    // How many handlers are running now; work that must not interleave with
    // one (a message from a started program) waits for 0.
    static int handlerDepth();
    static void setActiveWindow(Window* window);

    // Long work has ended: what asked to run meanwhile runs now, in turn.
    static void longWorkEnded();

    // Called on the signal thread for an ending signal (ending_signals.h):
    // asks the interface thread to end the program as "Quit Program" does,
    // every shown window getting a close request. False while there is no
    // event loop to ask (before initialize(), after endOfEvents()).
    static bool quitOnSignal(int signal);
    // The event loop has returned: signals end the program at once now.
    static void endOfEvents();

    // Shows a modal dialog and returns its result once it is closed. The
    // events that come meanwhile start handlers of their own: work they
    // wait for that is cancelled undoes them alone, not the handler that
    // opened the dialog.
    static int execModal(QDialog& dialog);
};

} // namespace lumiver

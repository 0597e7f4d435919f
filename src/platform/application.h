#pragma once

#include <QString>
#include <functional>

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

    // Bookkeeping of the toolkit's windows.
    static void windowLoaded(Window* window);
    static void windowUnloaded(Window* window);

    // The window of this application that was active last; Activate fires only
    // when this changes, not when the user comes back from another program.
    static Window* activeWindow();
    // How many handlers are running now; work that must not interleave with
    // one (a message from a started program) waits for 0.
    static int handlerDepth();
    static void setActiveWindow(Window* window);

private:
    friend void dispatch(const std::function<void()>&);
    static void enterHandler();
    static void leaveHandler();
};

} // namespace lumiver

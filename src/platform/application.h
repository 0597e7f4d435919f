#pragma once

#include <QString>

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
    static bool hasEnded();

    // Bookkeeping of the toolkit's windows.
    static void windowLoaded(Window* window);
    static void windowUnloaded(Window* window);

    // The window of this application that was active last; Activate fires only
    // when this changes, not when the user comes back from another program.
    static Window* activeWindow();
    static void setActiveWindow(Window* window);

private:
    friend void dispatch(const std::function<void()>&);
    static void enterHandler();
    static void leaveHandler();
};

} // namespace lumiver

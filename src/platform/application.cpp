#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <vector>

#include "platform/command_line.h"
#include "platform/control.h"
#include "platform/font_prefetch.h"
#include "platform/handler.h"
#include "platform/services.h"
#include "platform/window.h"

namespace lumiver {

namespace {

struct State {
    std::vector<Window*> loaded;
    Window* active = nullptr;
    int depth = 0;
    bool ended = false;
    bool hadWindow = false;
    std::function<void(Window&)> windowGoing;
};

State& state() {
    static State s;
    return s;
}

void endIfNoWindowRemains() {
    State& s = state();
    if (!s.ended && s.depth == 0 && s.hadWindow && s.loaded.empty())
        Application::end();
}

// Long enough for the first window to have painted.
constexpr int kPreloadAfterMs = 150;

} // namespace

void Application::prepare() { startFontPrefetch(); }

void Application::initialize() {
    windowSystemOpened();
    finishFontPrefetch();
    // The design names its fonts; free look-alike faces stand in for them.
    QFont::insertSubstitution("Comic Sans MS", "Comic Neue");
    QFont::insertSubstitution("Century Gothic", "URW Gothic");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Tekton", "Humor Sans");
    // Windows close only through the toolkit's own unload.
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(kPreloadAfterMs, qApp, [] {
        if (!state().ended)
            loadPreloadedFonts();
    });
    // The installed desktop entry (data/io.github.lumiver.Lumiver.desktop):
    // Wayland docks find the windows' name and icon through it.
    QApplication::setDesktopFileName("io.github.lumiver.Lumiver");
}

void Application::end() {
    State& s = state();
    if (s.ended)
        return;
    s.ended = true;
    // Unloading would raise events; after End no handler runs, so the windows
    // just go away.
    const std::vector<Window*> windows = s.loaded;
    if (s.windowGoing) {
        for (Window* w : windows)
            s.windowGoing(*w);
    }
    for (Window* w : windows)
        w->discard();
    s.loaded.clear();
    s.active = nullptr;
    QCoreApplication::exit(0);
}

bool Application::hasEnded() { return state().ended; }

void Application::windowLoaded(Window* window) {
    State& s = state();
    if (std::find(s.loaded.begin(), s.loaded.end(), window) == s.loaded.end())
        s.loaded.push_back(window);
    s.hadWindow = true;
}

void Application::setWindowGoing(std::function<void(Window&)> hook) {
    state().windowGoing = std::move(hook);
}

void Application::windowUnloaded(Window* window) {
    State& s = state();
    if (s.windowGoing)
        s.windowGoing(*window);
    s.loaded.erase(std::remove(s.loaded.begin(), s.loaded.end(), window), s.loaded.end());
    if (s.active == window)
        s.active = nullptr;
    endIfNoWindowRemains();
}

Window* Application::activeWindow() { return state().active; }
void Application::setActiveWindow(Window* window) { state().active = window; }

int Application::handlerDepth() { return state().depth; }

void Application::enterHandler() { ++state().depth; }

void Application::leaveHandler() {
    --state().depth;
    endIfNoWindowRemains();
}

void dispatch(const Handler& handler) {
    if (!handler || Application::hasEnded())
        return;
    Application::enterHandler();
    try {
        handler();
    } catch (const std::exception& e) {
        // A failure no handler guards (an Error, or any other exception):
        // tell the user, keep running.
        if (!Application::hasEnded())
            services().messageBox(QString::fromStdString(e.what()));
    }
    Application::leaveHandler();
}

} // namespace lumiver

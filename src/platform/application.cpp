// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "platform/handler.h"
#include "platform/long_work.h"
#include "platform/qt_translations.h"
#include "platform/services.h"
#include "platform/startup_prefetch.h"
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
    // Handlers that asked to run while long work held the interface thread.
    std::vector<Handler> deferred;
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
    installQtTranslations();
    startFontListPrefetch();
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

void Application::restart() {
    State& s = state();
    const std::vector<Window*> windows = s.loaded;
    for (Window* w : windows)
        w->discard();
    // The host's own hooks stay.
    std::function<void(Window&)> going = std::move(s.windowGoing);
    s = State{};
    s.windowGoing = std::move(going);
    // The discarded and the unloaded windows are deleted now, not on the next
    // turn of a loop that may never come.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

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

void Application::windowDestroyed(Window* window) {
    State& s = state();
    s.loaded.erase(std::remove(s.loaded.begin(), s.loaded.end(), window), s.loaded.end());
    if (s.active == window)
        s.active = nullptr;
}

Window* Application::activeWindow() { return state().active; }
void Application::setActiveWindow(Window* window) { state().active = window; }

int Application::handlerDepth() {
    // Long work holds its handler open; what waits for no handler waits for it too.
    return state().depth + (longWorkRunning() ? 1 : 0);
}

void Application::longWorkEnded() {
    if (state().deferred.empty())
        return;
    // After the handler that ran the work has returned, as an event would.
    QTimer::singleShot(0, qApp, [] {
        std::vector<Handler> waiting;
        waiting.swap(state().deferred);
        for (const Handler& handler : waiting)
            dispatch(handler);
    });
}

void Application::enterHandler() { ++state().depth; }

void Application::leaveHandler() {
    --state().depth;
    endIfNoWindowRemains();
}

void dispatch(const Handler& handler) {
    if (!handler || Application::hasEnded())
        return;
    // While long work holds the interface thread, its handler is still the
    // one running: input is held back, and anything else that asks to run
    // (a message posted earlier) waits until the work has ended.
    if (longWorkRunning()) {
        state().deferred.push_back(handler);
        return;
    }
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/application.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/system/command_line.h"
#include "platform/system/font_configuration.h"
#include "platform/system/launcher.h"
#include "platform/toolkit/control.h"
#include "platform/toolkit/handler.h"
#include "platform/toolkit/long_work.h"
#include "platform/toolkit/qt_translations.h"
#include "platform/toolkit/services.h"
#include "platform/toolkit/starting_pointer.h"
#include "platform/toolkit/startup_prefetch.h"
#include "platform/toolkit/tell_later.h"
#include "platform/toolkit/undo.h"
#include "platform/toolkit/window.h"

namespace lumiver {

namespace {

struct State {
    std::vector<Window*> loaded;
    Window* active = nullptr;
    int depth = 0;
    // The depth at which handlers start from events: 0, or that of the
    // handler whose modal dialog runs its own event loop now.
    int eventDepth = 0;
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

// Whether the signal thread may post to the event loop.
std::mutex signalMutex;
bool takingSignals = false;

// Every shown window gets a close request, as from the window manager: the
// main window's quits as "Quit Program" does, and work under way is
// cancelled for it first. Without a shown window the program ends.
void closeEveryWindow() {
    State& s = state();
    if (s.ended)
        return;
    bool asked = false;
    for (Window* w : std::vector<Window*>(s.loaded)) {
        if (w->topLevel()->isVisible()) {
            asked = true;
            w->topLevel()->close();
        }
    }
    if (!asked)
        Application::end();
}

} // namespace

void Application::prepare() { startFontPrefetch(); }

void Application::initialize() {
    windowSystemOpened();
    finishFontPrefetch();
    // The design names its fonts; free look-alike faces stand in for them
    // where a family is not installed (the controls ask for the design's
    // own first). Where they come with the program, they are added here.
    for (const QByteArray& font : takeBundledFonts())
        QFontDatabase::addApplicationFontFromData(font);
    QFont::insertSubstitution("Comic Sans MS", "Comic Neue");
    QFont::insertSubstitution("Century Gothic", "URW Gothic");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Tekton", "Humor Sans");
    installQtTranslations();
    launcher::installNotices(
        {tellLater, launcher::showStartingPointer, launcher::startingProgramEnded});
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
    const std::lock_guard lock(signalMutex);
    takingSignals = true;
}

bool Application::quitOnSignal(int) {
    const std::lock_guard lock(signalMutex);
    if (!takingSignals || !qApp)
        return false;
    QMetaObject::invokeMethod(qApp, &closeEveryWindow, Qt::QueuedConnection);
    return true;
}

void Application::endOfEvents() {
    const std::lock_guard lock(signalMutex);
    takingSignals = false;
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

int Application::execModal(QDialog& dialog) {
    State& s = state();
    const int outerEventDepth = s.eventDepth;
    s.eventDepth = s.depth;
    const undo::Suspended journal;
    const int result = dialog.exec();
    s.eventDepth = outerEventDepth;
    return result;
}

namespace {

// One handler's run, counted from start to end however it ends.
class InHandler {
public:
    InHandler() { ++state().depth; }
    ~InHandler() {
        --state().depth;
        endIfNoWindowRemains();
    }
    InHandler(const InHandler&) = delete;
    InHandler& operator=(const InHandler&) = delete;
};

} // namespace

void dispatch(const Handler& handler) { dispatch(handler, {}); }

void dispatch(const Handler& handler, const std::function<void()>& keepBefore) {
    if (!handler || Application::hasEnded())
        return;
    // While long work holds the interface thread, its handler is still the
    // one running: input is held back, and anything else that asks to run
    // (a message posted earlier) waits until the work has ended.
    if (longWorkRunning()) {
        state().deferred.push_back(handler);
        return;
    }
    // A handler an event started keeps what its controls were; one that
    // another handler runs is part of that one.
    const bool fromEvent = state().depth == state().eventDepth;
    std::optional<undo::Journal> journal;
    if (fromEvent) {
        journal.emplace();
        if (keepBefore)
            keepBefore();
    }
    const InHandler running;
    try {
        handler();
    } catch (const Cancelled&) {
        if (!fromEvent)
            throw;
        // Stopped by the user: everything shows what it showed before the
        // event, and nothing is said.
        if (!Application::hasEnded())
            journal->undo();
    } catch (const std::exception& e) {
        // A failure no handler guards (an Error, or any other exception):
        // tell the user, keep running.
        if (!Application::hasEnded())
            services().messageBox(QString::fromStdString(e.what()));
    }
}

} // namespace lumiver

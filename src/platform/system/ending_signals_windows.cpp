// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ending_signals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "platform/system/win32.h"

namespace lumiver {

// Windows has no signals to block: a console's Ctrl+C, Ctrl+Break and close,
// and the user's logoff, come to a handler on a thread the system makes for
// each, and the end of the session comes to the windows as WM_ENDSESSION.
// Both end the program as "Quit Program" does.

namespace {

// How long the program has to end through its normal path after the first
// request before it ends at once.
constexpr auto kGrace = std::chrono::seconds(10);

// What a program ended by Ctrl+C reports on Windows.
constexpr UINT kEndedByControl = 0xC000013Au;

std::mutex lock;
std::condition_variable changed;
bool taking = false; // startEndingSignalThread() was called
bool ending = false; // endAfterSignal() was reached
std::function<bool(int)>* quitCall = nullptr;
std::function<void()>* lastSteps = nullptr;
std::atomic<bool> asked{false};
std::atomic<int> endedBy{0};

int signalFor(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default: // the console closed, logoff, shutdown
        return SIGTERM;
    }
}

[[noreturn]] void endNow() {
    std::fflush(nullptr);
    ::ExitProcess(kEndedByControl);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    const int signal = signalFor(event);
    {
        // Until the program takes them, requests wait, as blocked signals do.
        std::unique_lock held(lock);
        changed.wait_for(held, kGrace, [] { return taking; });
    }
    if (asked.exchange(true) || !quitCall || !(*quitCall)(signal))
        endNow();
    endedBy = signal;
    // A close, a logoff or a shutdown ends the process once this returns:
    // it returns when the program has ended, or the grace is over.
    std::unique_lock held(lock);
    if (!changed.wait_for(held, kGrace, [] { return ending; }))
        endNow();
    return TRUE;
}

// The session ends: the program quits on the spot, in the window's own
// message, since Windows may end the process once every window has answered.
class SessionEnd final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        const MSG* msg = static_cast<const MSG*>(message);
        if (type != "windows_generic_MSG" || msg->message != WM_ENDSESSION || !msg->wParam)
            return false;
        // Without the program's quit (or asked already), Qt's own handling
        // stands.
        if (!quitCall || asked.exchange(true) || !(*quitCall)(SIGTERM))
            return false;
        // The event loop that Quit Program leaves ends this one too.
        QEventLoop untilQuit;
        QTimer::singleShot(kGrace, &untilQuit, [] { endNow(); });
        untilQuit.exec();
        // Answered, the process may go at any moment.
        if (lastSteps)
            (*lastSteps)();
        if (result)
            *result = 0;
        return true;
    }
};

void watchSessionEnd() {
    static SessionEnd filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

// Every QCoreApplication of the program hears of the session's end.
Q_COREAPP_STARTUP_FUNCTION(watchSessionEnd)

} // namespace

void blockEndingSignals() { ::SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

// No thread of ours: the system starts the handler's own for each request.
void startEndingSignalThread(std::function<bool(int)> quit) {
    std::lock_guard held(lock);
    if (quit)
        quitCall = new std::function<bool(int)>(std::move(quit));
    taking = true;
    changed.notify_all();
}

void setLastSteps(std::function<void()> steps) {
    lastSteps = new std::function<void()>(std::move(steps));
}

void endAfterSignal() {
    {
        std::lock_guard held(lock);
        ending = true;
        changed.notify_all();
    }
    if (endedBy.load())
        endNow();
}

// A copy's temporary on Windows is marked for deletion through its own
// handle, so the system removes it when the program is killed: nothing is
// registered, and `make` and `act` only run.
RegisteredTemporary::~RegisteredTemporary() = default;

bool RegisteredTemporary::create(int, const char*, const std::function<bool()>& make) {
    return make();
}

bool RegisteredTemporary::settle(const std::function<bool()>& act) { return act(); }

RegisteredTemporary::Writing::Writing(const RegisteredTemporary*) : slot_(-1) {}
RegisteredTemporary::Writing::~Writing() = default;

} // namespace lumiver

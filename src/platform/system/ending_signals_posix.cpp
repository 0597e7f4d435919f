// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ending_signals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/system/thread_start.h"

namespace lumiver {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// How long the program has to end through its normal path after the first
// signal before the signal thread ends it at once.
constexpr int kGraceSeconds = 10;

// How long the end waits for a copy's step that holds the registry.
constexpr auto kStepWait = std::chrono::milliseconds(1000);

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals)
        sigaddset(&set, s);
    return set;
}

// Never destroyed: a copy left to end alone may still use it at the end.
struct Temporaries {
    std::mutex lock;
    struct Slot {
        bool used = false;
        int dirFd = -1;
        char name[256] = {};
        std::atomic<int> writing{0};
    };
    Slot slots[16];
};

Temporaries& temporaries() {
    static Temporaries* all = new Temporaries;
    return *all;
}

// Takes the lock within `wait`, trying now and then (a timed lock of the
// system's own is not one every tool sees).
bool lockWithin(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        ::usleep(10000);
    }
    return true;
}

void removeTemporaries() {
    Temporaries& all = temporaries();
    std::unique_lock lock(all.lock, std::defer_lock);
    // A step stuck on a dead file system holds the lock; its file is then
    // on that file system, out of reach anyway.
    if (!lockWithin(lock, kStepWait))
        return;
    for (Temporaries::Slot& slot : all.slots) {
        if (!slot.used)
            continue;
        // A write holds the file; on a file system that answers it ends in a
        // moment.
        const auto until = std::chrono::steady_clock::now() + kStepWait;
        while (slot.writing.load() > 0 && std::chrono::steady_clock::now() < until)
            ::usleep(10000);
        if (slot.writing.load() > 0)
            continue;
        ::unlinkat(slot.dirFd, slot.name, 0);
        slot.used = false;
    }
}

std::atomic<int> endedBy{0};
std::function<bool(int)>* quitCall = nullptr;

// Ends the process by the signal, as if it had never been caught.
[[noreturn]] void endBy(int signal) {
    std::fflush(nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

[[noreturn]] void endNow(int signal) {
    removeTemporaries();
    endBy(signal);
}

void* signalThread(void*) {
    nameThisThread("lumiver-signals");
    const sigset_t set = endingSet();
    bool asked = false;
    for (;;) {
        siginfo_t info;
        int signal;
        if (!asked) {
            signal = ::sigwaitinfo(&set, &info);
        } else {
            timespec grace{kGraceSeconds, 0};
            signal = ::sigtimedwait(&set, &info, &grace);
            if (signal < 0 && errno == EAGAIN)
                endNow(endedBy.load());
        }
        if (signal < 0)
            continue;
        if (asked || !quitCall || !(*quitCall)(signal))
            endNow(signal);
        endedBy = signal;
        asked = true;
    }
    return nullptr;
}

} // namespace

void blockEndingSignals() {
    const sigset_t set = endingSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void startEndingSignalThread(std::function<bool(int)> quit) {
    if (quit)
        quitCall = new std::function<bool(int)>(std::move(quit));
    if (const int error = startThread(signalThread, nullptr)) {
        std::fprintf(stderr, "lumiver: no thread can be started for the ending signals (%s)\n",
                     std::strerror(error));
        const sigset_t set = endingSet();
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

// A signal only asks: the program always reaches the end of main(), which
// runs the last steps itself.
void setLastSteps(std::function<void()>) {}

void endAfterSignal() {
    removeTemporaries();
    if (const int signal = endedBy.load())
        endBy(signal);
}

RegisteredTemporary::~RegisteredTemporary() {
    if (slot_ >= 0)
        settle([] { return true; });
}

bool RegisteredTemporary::create(int dirFd, const char* name, const std::function<bool()>& make) {
    Temporaries& all = temporaries();
    std::lock_guard lock(all.lock);
    if (!make())
        return false;
    for (int i = 0; i < int(std::size(all.slots)); ++i) {
        Temporaries::Slot& slot = all.slots[i];
        if (!slot.used && std::strlen(name) < sizeof slot.name) {
            std::strcpy(slot.name, name);
            slot.dirFd = dirFd;
            slot.used = true;
            slot_ = i;
            break;
        }
    }
    return true;
}

RegisteredTemporary::Writing::Writing(const RegisteredTemporary* temporary)
    : slot_(temporary ? temporary->slot_ : -1) {
    if (slot_ >= 0)
        ++temporaries().slots[slot_].writing;
}

RegisteredTemporary::Writing::~Writing() {
    if (slot_ >= 0)
        --temporaries().slots[slot_].writing;
}

bool RegisteredTemporary::settle(const std::function<bool()>& act) {
    Temporaries& all = temporaries();
    std::lock_guard lock(all.lock);
    if (!act())
        return false;
    if (slot_ >= 0)
        all.slots[slot_].used = false;
    slot_ = -1;
    return true;
}

} // namespace lumiver

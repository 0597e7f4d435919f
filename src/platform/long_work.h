// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/error.h"

namespace lumiver {

// What a piece of long work tells the window while it runs, and how the
// window asks it to stop. The work's thread writes the counts and reads the
// request; the interface thread reads the counts and writes the request.
class Progress {
public:
    void setTotal(std::int64_t total) { total_.store(total, std::memory_order_relaxed); }
    void setDone(std::int64_t done) { done_.store(done, std::memory_order_relaxed); }
    void add(std::int64_t count) { done_.fetch_add(count, std::memory_order_relaxed); }
    std::int64_t total() const { return total_.load(std::memory_order_relaxed); }
    std::int64_t done() const { return done_.load(std::memory_order_relaxed); }

    // Whether the user asked the work to stop. Work that can stop without
    // leaving anything half done looks at this between its steps.
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Throws Cancelled when the user asked the work to stop.
    void stopIfCancelled() const;

    void cancel() { cancelled_.store(true, std::memory_order_release); }

private:
    std::atomic<std::int64_t> total_{0};
    std::atomic<std::int64_t> done_{0};
    std::atomic<bool> cancelled_{false};
};

// Work that stopped because the user asked it to; it undid what it had begun.
class Cancelled : public Error {
public:
    Cancelled() : Error("Stopped by the user", ECANCELED) {}
};

// How the progress dialog of a piece of work reads.
struct LongWork {
    // What the work does, a sentence that names its file or folder
    // ("Copying 'castle.j2l'"); names put in with isolatedName().
    QString what;
    // What the counts count: bytes (shown as sizes with a rate), folder
    // entries (shown as a number; the total is unknown), or nothing (one
    // step whose end is not known).
    enum class Unit { Bytes, Entries, None } unit = Unit::Bytes;
    // Whether the dialog offers Cancel: only for work that can stop between
    // steps and undo what it did. One system call that cannot be taken back
    // (removing a file) runs to its end.
    bool cancellable = true;
    // When the work began, if its first part already ran on the calling
    // thread before this call: the wait before events run and the dialog's
    // delay count from then. Unset: from the call.
    std::chrono::steady_clock::time_point begun{};
};

// Runs `work` on a thread of its own and returns when it has ended, with
// whatever it threw thrown again here (Cancelled when it stopped on the
// user's request). Meanwhile the interface thread keeps painting while input
// to the application's windows is held back and no handler starts: the
// caller's handler still ends only when the work has. Work that runs longer
// than a moment gets a progress dialog with its counts, a rate and, when
// cancellable, Cancel. The work must not touch widgets; message boxes come
// after it returns.
//
// Called off the interface thread, or without a QApplication, or from
// within other long work, it simply runs `work` in place.
void runLongWork(const LongWork& how, const std::function<void(Progress&)>& work);

// Whether long work holds the interface thread now.
bool longWorkRunning();

// How long work runs before its dialog shows (half a second); tests that
// look at the dialog set 0.
void setProgressDialogDelay(int ms);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

namespace lumiver {

// What a piece of work tells the window while it runs on a worker, and how
// the window asks it to stop. The worker writes the counts and reads the
// request; the interface thread reads the counts and writes the request.
class Progress {
public:
    void setTotal(std::int64_t total) { total_.store(total, std::memory_order_relaxed); }
    void setDone(std::int64_t done) { done_.store(done, std::memory_order_relaxed); }
    std::int64_t total() const { return total_.load(std::memory_order_relaxed); }
    std::int64_t done() const { return done_.load(std::memory_order_relaxed); }

    // Whether the user asked the work to stop. The window has stopped
    // waiting for it by then: the work looks here between its steps and
    // before every step that changes a file, and changes nothing more.
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Throws Cancelled when the user asked the work to stop.
    void stopIfCancelled() const;

    void cancel() { cancelled_.store(true, std::memory_order_release); }

private:
    std::atomic<std::int64_t> total_{0};
    std::atomic<std::int64_t> done_{0};
    std::atomic<bool> cancelled_{false};
};

// The user stopped the work, and with it the handler that waited for it. Not
// a failure: it derives from no exception type, so nothing that catches
// failures (lumiver::Error, std::exception) can take it for one. Only
// dispatch() catches it, and undoes the handler (undo.h).
class Cancelled final {};

inline void Progress::stopIfCancelled() const {
    if (cancelled())
        throw Cancelled();
}

} // namespace lumiver

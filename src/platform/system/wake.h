// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace lumiver {

// The interface thread's wake-up when a job ends: one counter that every
// worker may write, read by the event loop. It is never closed, as a worker
// left to finish alone may still write it when the program ends.
class Wake {
public:
    static Wake& get();
    // From a worker's thread.
    void signal() const;
    // Calls `woken` on the interface thread after a job ended, while `scope` lives.
    void watch(QObject* scope, std::function<void()> woken);

private:
    Wake();
    // The system's handle of the counter; none when it could not be made.
    std::intptr_t handle_;
};

} // namespace lumiver

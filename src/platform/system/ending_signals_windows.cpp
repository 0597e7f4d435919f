// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ending_signals.h"

namespace lumiver {

// Windows has no ending signals to block or take: a console's Ctrl+C and
// the session's end come as messages to the windows (stub until the console
// handler is written).
void blockEndingSignals() {}
void startEndingSignalThread(std::function<bool(int signal)>) {}
void endAfterSignal() {}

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

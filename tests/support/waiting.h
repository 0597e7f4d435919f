// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way the tests wait: the event loop runs (so timers fire, children
// are collected and windows paint) until a condition holds. The bound only
// keeps a broken build from hanging; no case asserts a time.

#include <functional>

namespace lumiver::test {

constexpr int kWaitBoundMs = 20000;

// Runs the event loop until `done` holds, looking again every few
// milliseconds; false when it still did not hold after `boundMs`.
bool waitUntil(const std::function<bool()>& done, int boundMs = kWaitBoundMs);

} // namespace lumiver::test

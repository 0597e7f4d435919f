// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>

namespace lumiver::bench {

// The system-wide monotonic clock in nanoseconds: readings taken in different
// processes compare, which is how a parent times a child's start.
inline std::int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace lumiver::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/thread_refusal.h"

#include <atomic>
#include <cerrno>

#include "platform/system/thread_start.h"

namespace lumiver::test {

namespace {

std::atomic<int> refusals{0};
std::atomic<bool> refusing{false};

} // namespace

ThreadRefusal::ThreadRefusal() {
    refusals = 0;
    refusing = true;
}

ThreadRefusal::~ThreadRefusal() { refusing = false; }

int ThreadRefusal::refused() const { return refusals; }

} // namespace lumiver::test

// In place of the program's own: the same start, unless refusing.
int lumiver::startThread(void* (*routine)(void*), void* argument) {
    if (test::refusing) {
        ++test::refusals;
        return EAGAIN;
    }
    return startSystemThread(routine, argument);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/copy_steps.h"

#include <memory>
#include <mutex>

#include "platform/system/file_services.h"

namespace lumiver::test {

namespace {

std::mutex mutex;
// Shared, so that a step still running on the copy's thread outlives its replacement here.
std::shared_ptr<std::function<void(std::int64_t)>> current;

} // namespace

void onCopyChunk(std::function<void(std::int64_t)> step) {
    std::lock_guard lock(mutex);
    current = step ? std::make_shared<std::function<void(std::int64_t)>>(std::move(step)) : nullptr;
}

} // namespace lumiver::test

// In place of the program's own, which does nothing.
void lumiver::fileservices::copyChunkDone(std::int64_t copied) {
    // Only the pointer is taken under the lock. The step runs after its release and may therefore
    // call onCopyChunk itself, which would otherwise block on the same mutex.
    std::shared_ptr<std::function<void(std::int64_t)>> step;
    {
        std::lock_guard lock(test::mutex);
        step = test::current;
    }
    if (step)
        (*step)(copied);
}

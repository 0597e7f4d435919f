// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The copy's chunks as a test meets them: the program's copy calls its
// seam after every chunk (file_services.h), and this library's version of
// the seam calls the step set here, on whatever thread the copy runs.

#include <cstdint>
#include <functional>

namespace lumiver::test {

// Sets what runs after every chunk of every copy; empty for nothing.
void onCopyChunk(std::function<void(std::int64_t copied)> step);

// Sets the step for the life of a scope.
class CopyChunkStep {
public:
    explicit CopyChunkStep(std::function<void(std::int64_t copied)> step) {
        onCopyChunk(std::move(step));
    }
    ~CopyChunkStep() { onCopyChunk({}); }
    CopyChunkStep(const CopyChunkStep&) = delete;
    CopyChunkStep& operator=(const CopyChunkStep&) = delete;
};

} // namespace lumiver::test

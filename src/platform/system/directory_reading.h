// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts the folder readers of both platforms share.

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "platform/system/progress.h"

namespace lumiver {

// Counts a read's entries for its progress and looks for the user's Cancel
// every so many entries, and once more after the last.
class ReadCount {
public:
    explicit ReadCount(Progress* progress) : progress_(progress) {}
    void entry() {
        if (++entries_ % kStep == 0)
            report();
    }
    void end() { report(); }

private:
    static constexpr std::int64_t kStep = 1024;
    void report() {
        if (progress_) {
            progress_->setDone(entries_);
            progress_->stopIfCancelled();
        }
    }
    Progress* progress_;
    std::int64_t entries_ = 0;
};

// Patterns looked at once for a run over many names.
class PatternSet {
public:
    explicit PatternSet(const std::vector<QByteArray>& patterns);
    bool matches(const QByteArray& name) const;

private:
    const std::vector<QByteArray>& patterns_;
    std::vector<bool> suffix_;
};

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/undo.h"

#include <algorithm>

namespace lumiver::undo {

namespace {
// Points to the journal that collects restore steps, null when none does. Journal and Suspended
// each save it and put it back on destruction, so they must end in reverse order of creation.
Journal* current = nullptr;
} // namespace

Journal::Journal() : outer_(current) { current = this; }

Journal::~Journal() { current = outer_; }

void Journal::undo() {
    // What the controls do to put themselves back is no change to keep.
    Journal* const open = current;
    // With no current journal, a restore step's keep() cannot append to kept_ while the loop walks
    // it.
    current = nullptr;
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
        it->second();
    kept_.clear();
    current = open;
}

Suspended::Suspended() : saved_(current) { current = nullptr; }

Suspended::~Suspended() { current = saved_; }

bool wanted(const void* control) {
    if (!current)
        return false;
    // Only the innermost journal is searched.
    return std::none_of(current->kept_.begin(), current->kept_.end(),
                        [control](const auto& entry) { return entry.first == control; });
}

void keep(const void* control, std::function<void()> restore) {
    if (current)
        current->kept_.emplace_back(control, std::move(restore));
}

} // namespace lumiver::undo

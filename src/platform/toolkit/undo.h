// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace lumiver::undo {

// While a handler started by an event runs, every control that it changes
// keeps, at its first change, how it was before: a handler that the user
// stopped (Cancel) is undone as a whole, and every list, box and label shows
// what it showed before the event. A control keeps nothing when its value
// does not change, and nothing is kept outside a handler.

// Whether `control` should keep its state now: a handler runs, and the
// control has kept nothing in it yet.
bool wanted(const void* control);
// Keeps how to put `control` back; call when wanted() says so.
void keep(const void* control, std::function<void()> restore);

// What one handler changed, opened by dispatch() for a handler that no other
// handler runs. Discarded when it goes; undo() puts everything back, the
// latest change first.
class Journal {
public:
    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    void undo();

private:
    friend bool wanted(const void*);
    friend void keep(const void*, std::function<void()>);
    friend class Suspended;
    Journal* outer_;
    std::vector<std::pair<const void*, std::function<void()>>> kept_;
};

// No journal keeps anything while one lives: for a modal dialog's own event
// loop, whose handlers keep their own.
class Suspended {
public:
    Suspended();
    ~Suspended();
    Suspended(const Suspended&) = delete;
    Suspended& operator=(const Suspended&) = delete;

private:
    Journal* saved_;
};

} // namespace lumiver::undo

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/system/progress.h"

namespace lumiver {

// How the progress dialog of a piece of work reads, and where it runs.
struct LongWork {
    // What the work does, a sentence that names its file or folder
    // ("Copying 'castle.j2l'"); names put in with isolatedName().
    QString what;
    // What the counts count: bytes (shown as sizes with a rate), folder
    // entries (shown as a number; the total is unknown), or nothing (one
    // step whose end is not known).
    enum class Unit { Bytes, Entries, None } unit = Unit::Bytes;
    // The file or folder the work is about: the worker of its volume runs it.
    // Empty for work about none (the system's mount table).
    QString where;
};

namespace detail {
void runLongWork(const LongWork& how, std::function<void(Progress&)> work);
}

// Runs `work` on the worker of the volume of `how.where` (workers.h) and
// returns what it returned, or throws again what it threw, once it has
// ended. The interface thread waits for it about one frame; after that it
// runs the event loop while it waits: the windows paint, their input is held
// back (windows opened meanwhile, a message box or a popup, take theirs) and
// no other handler starts, so the caller's handler still ends only when the
// work has. After half a second a progress dialog names the work and offers
// Cancel.
//
// Cancel (its button, Escape, closing the dialog, a close request of a
// window) returns at once, throwing Cancelled, even when the work is stuck in
// a system call that never returns: the work is left to end alone and its
// result is dropped. So the work owns everything it uses (it captures by
// value or shares ownership, never the caller's stack), and it looks at
// Progress::cancelled() before each step that would change a file. A close
// request is carried out once the handler has been undone.
//
// Called off the interface thread, without a QApplication, or from within
// other long work, it runs `work` in place; when no thread can be had, too,
// and says so on stderr.
template <class Work>
std::invoke_result_t<Work&, Progress&> runLongWork(const LongWork& how, Work work) {
    using Result = std::invoke_result_t<Work&, Progress&>;
    if constexpr (std::is_void_v<Result>) {
        detail::runLongWork(how, std::move(work));
    } else {
        // Shared with the work, which may outlive this call.
        auto result = std::make_shared<std::optional<Result>>();
        detail::runLongWork(how, [result, work = std::move(work)](Progress& progress) mutable {
            result->emplace(work(progress));
        });
        return std::move(**result);
    }
}

// Whether long work holds the interface thread now.
bool longWorkRunning();

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace lumiver {

// An event handler of a window or control. Handlers take no decision on the
// event's arguments, so they take none.
using Handler = std::function<void()>;

// Runs a handler the way the old toolkit did: one at a time on the UI thread,
// never after the application has ended, and with any error it lets escape
// shown to the user instead of ending the application.
//
// A handler that runs no other handler (one an event started) is undone as
// a whole when the user cancels work it waits for (Cancelled, progress.h):
// every control it changed shows what it showed before (undo.h), and no
// message follows. Handlers it runs in turn (a list's Change) are part of
// it. `keepBefore`, when given, keeps the state of the event's own control
// from before the event, for input that changed the control before its
// handler runs (a pick in a drive list, a click on a list entry).
void dispatch(const Handler& handler);
void dispatch(const Handler& handler, const std::function<void()>& keepBefore);

} // namespace lumiver

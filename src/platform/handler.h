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
void dispatch(const Handler& handler);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumiver {

// Shows text in a message box as soon as no handler runs, after what is
// waiting already; nothing once the application has ended. For what a
// started program reports after the click that started it has returned.
// From any thread.
void tellLater(const QString& text);

} // namespace lumiver

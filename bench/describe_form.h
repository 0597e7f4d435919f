// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumiver {
class Form1;
class Window;
} // namespace lumiver

namespace lumiver::bench {

// Writes DIR/NAME.txt, the description (form_description.h) of the window's
// controls as they are now; pictures that are none of the program's
// resources are saved beside it. The roles come from `form`, when given.
// Throws std::runtime_error when the file cannot be written.
void describeWindow(const Window& window, const Form1* form, const QString& dir,
                    const QString& name);

} // namespace lumiver::bench

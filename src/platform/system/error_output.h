// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lumiver {

// One line of Lumiver's own on its error output, "lumiver: " before it. A
// name read from outside (an argument, a path) goes in through shownName(),
// so that it shows as the window shows names: a terminal's escape sequence,
// a newline or any other control in it shows as an escape, never as what it
// does. The rest of the line is shown by the same rule.
void sayOnErrorOutput(const QString& line);

// A name of bytes as the window shows it (file_names.h), for such a line.
QString shownName(const QByteArray& bytes);

} // namespace lumiver

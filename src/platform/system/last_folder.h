// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumiver {

// The one thing kept between runs: the source folder shown when Lumiver last
// ended normally, as the bytes of its path, in the settings of organisation
// and application "lumiver" (on Linux the file ~/.config/lumiver/lumiver.conf
// in QSettings' INI form, read and written by our own code).
//
// Neither call ever waits on the file: only a regular file of the user's is
// read, and a file in any other state (a link, a FIFO, another user's) is
// left alone, unread and unwritten, with one line on stderr.

// The kept folder exactly as it was kept, bytes and all; nothing when none
// was kept, or when the value is not in the form Lumiver writes (a value
// written by hand is not guessed at).
std::optional<QByteArray> keptFolder();
// Keeps `path` for the next --resume, replacing the file whole.
void keepFolder(const QString& path);

} // namespace lumiver

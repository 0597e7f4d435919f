// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumiver {

// The volume a path lies on, as a key that names it (its mount point): the
// longest mount point of the mount table that the path lies at or below,
// matched as text, so that asking touches no file system of the path's own.
// The table is read again only when the system says it changed.
QString volumeKeyOf(const QString& path);

} // namespace lumiver

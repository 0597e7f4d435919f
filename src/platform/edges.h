// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QPainter;

namespace lumiver {

// The old platform's 3-D edges, two pixels deep, inside `r`, in its light
// system colours (systemColors()) whatever the desktop's scheme.
// Raised: light and highlight above and left, dark shadow and shadow below
// and right, as a button or a dialog frame; sunken: the same turned over,
// as a box the user types or picks in.
void drawRaisedEdge(QPainter& painter, const QRect& r);
void drawSunkenEdge(QPainter& painter, const QRect& r);

} // namespace lumiver

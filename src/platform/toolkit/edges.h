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
// A fixed dialog border, three pixels deep: the raised edge, then a ring of
// the face colour.
void drawDialogFrame(QPainter& painter, const QRect& r);
// A one-pixel edge of the shadow colour all round: a button held down.
void drawPressedEdge(QPainter& painter, const QRect& r);

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/edges.h"

#include <QPainter>

#include "platform/toolkit/palette.h"

namespace lumiver {

namespace {

// One ring of pixels: `topLeft` along the top and left, `bottomRight` along
// the bottom and right.
void ring(QPainter& p, const QRect& r, QPalette::ColorRole topLeft,
          QPalette::ColorRole bottomRight) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), systemColor(topLeft));
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), systemColor(topLeft));
    // Painted after the top and left strips, so the bottom-left and top-right corner pixels end up
    // in bottomRight. QRect's bottom() is the last row inside: 9 for a height of 10 from 0.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), systemColor(bottomRight));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), systemColor(bottomRight));
}

} // namespace

void drawRaisedEdge(QPainter& painter, const QRect& r) {
    ring(painter, r, QPalette::Midlight, QPalette::Shadow);
    ring(painter, r.adjusted(1, 1, -1, -1), QPalette::Light, QPalette::Dark);
}

void drawDialogFrame(QPainter& painter, const QRect& r) {
    drawRaisedEdge(painter, r);
    // Starts just inside the raised edge's two rings: a 10 by 10 r leaves a 6 by 6 ring here.
    ring(painter, r.adjusted(2, 2, -2, -2), QPalette::Button, QPalette::Button);
}

void drawPressedEdge(QPainter& painter, const QRect& r) {
    ring(painter, r, QPalette::Dark, QPalette::Dark);
}

void drawSunkenEdge(QPainter& painter, const QRect& r) {
    // The raised edge's role pairs, each reversed and moved to the other ring: its inner pair goes
    // outside.
    ring(painter, r, QPalette::Dark, QPalette::Light);
    ring(painter, r.adjusted(1, 1, -1, -1), QPalette::Shadow, QPalette::Midlight);
}

} // namespace lumiver

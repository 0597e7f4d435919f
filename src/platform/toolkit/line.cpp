// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/line.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "platform/toolkit/palette.h"
#include "platform/toolkit/units.h"

namespace lumiver {

// Draws a line as a bare widget filled with one colour, its rectangle spanning the two end points.
Line::Line(Container& parent) : Control(parent, new QWidget) {
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget()->setFocusPolicy(Qt::NoFocus);
    // Without this the child widget paints no background and the colour from setColor stays
    // unseen.
    widget()->setAutoFillBackground(true);
}

void Line::setPoints(int x1, int y1, int x2, int y2) {
    const int px1 = twipsToPixels(std::min(x1, x2));
    const int py1 = twipsToPixels(std::min(y1, y2));
    const int px2 = twipsToPixels(std::max(x1, x2));
    const int py2 = twipsToPixels(std::max(y1, y2));
    // The far end is left out: pixels 10 to 15 give width 5, while 10 to 10 gives 1, so an upright
    // line still shows.
    widget()->setGeometry(px1, py1, std::max(1, px2 - px1 + (px1 == px2 ? 1 : 0)),
                          std::max(1, py2 - py1 + (py1 == py2 ? 1 : 0)));
}

void Line::setColor(const QColor& color) {
    setPaletteColors(widget(), {{QPalette::Window, color}});
}

} // namespace lumiver

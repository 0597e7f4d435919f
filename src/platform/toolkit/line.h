// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/toolkit/control.h"

namespace lumiver {

// A one-pixel line between two points (twips). Lines raise no mouse events:
// the pointer over a line is over whatever lies beneath it.
class Line : public Control {
public:
    explicit Line(Container& parent);
    void setPoints(int x1, int y1, int x2, int y2);
    void setColor(const QColor& color);
};

} // namespace lumiver

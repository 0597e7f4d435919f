// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/scroll_bar.h"

#include <QScrollBar>

#include "platform/system/error.h"

namespace lumiver {

// Wraps a horizontal Qt scroll bar, which itself holds the range and the value, and gives both out
// as 16-bit numbers.
ScrollBar::ScrollBar(Container& parent) : Control(parent, new QScrollBar(Qt::Horizontal)) {
    bar()->setRange(0, 32767);
    bar()->setValue(0);
}

QScrollBar* ScrollBar::bar() const { return static_cast<QScrollBar*>(widget()); }

void ScrollBar::setMax(std::int16_t max) { bar()->setMaximum(max); }
std::int16_t ScrollBar::max() const { return std::int16_t(bar()->maximum()); }

void ScrollBar::setValue(std::int16_t value) {
    // Qt would silently clamp the value; here, with a maximum of 100, 100 passes and 101 throws.
    if (value < bar()->minimum() || value > bar()->maximum())
        throw Error("Invalid property value");
    bar()->setValue(value);
}

std::int16_t ScrollBar::value() const { return std::int16_t(bar()->value()); }

} // namespace lumiver

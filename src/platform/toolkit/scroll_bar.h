// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/toolkit/control.h"

class QScrollBar;

namespace lumiver {

// A horizontal scroll bar: a 16-bit value between 0 and Max.
class ScrollBar : public Control {
public:
    explicit ScrollBar(Container& parent);
    void setMax(std::int16_t max);
    std::int16_t max() const;
    void setValue(std::int16_t value);
    std::int16_t value() const;

private:
    QScrollBar* bar() const;
};

} // namespace lumiver

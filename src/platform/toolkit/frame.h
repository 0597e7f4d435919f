// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/toolkit/control.h"

namespace lumiver {

// A frame (no border, caption never shown) or a picture box: a rectangle of
// colour that holds controls. Its Click comes only from its uncovered area.
class Frame : public Control, public Container {
public:
    explicit Frame(Container& parent);
    void setBackColor(const QColor& color);
    // A picture box takes the focus from the Tab key; a frame never does.
    void setTakesFocus(bool on);
    QColor backColor() const;
    QWidget* surface() const override { return widget(); }
    Window& window() override { return Control::window(); }
};

using PictureBox = Frame;

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/frame.h"
#include "platform/toolkit/palette.h"

#include <QPalette>
#include <QWidget>

namespace lumiver {

// Wraps a plain QWidget filled with its palette's Window colour, the one role that setBackColor
// writes and backColor reads.
Frame::Frame(Container& parent) : Control(parent, new QWidget) {
    widget()->setAutoFillBackground(true);
    widget()->setFocusPolicy(Qt::NoFocus);
}

void Frame::setBackColor(const QColor& color) {
    setPaletteColors(widget(), {{QPalette::Window, color}});
}

// Qt::TabFocus lets Tab reach the widget, while a click on it does not move the focus.
void Frame::setTakesFocus(bool on) { widget()->setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

QColor Frame::backColor() const { return widget()->palette().color(QPalette::Window); }

} // namespace lumiver

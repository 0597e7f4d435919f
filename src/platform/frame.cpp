/*
 * Wraps a plain QWidget as a coloured panel whose colour is kept in the widget's palette, under
 * the Window role.
 */
#include "platform/frame.h"
#include "platform/palette.h"

#include <QPalette>
#include <QWidget>

namespace lumiver {

Frame::Frame(Container& parent) : Control(parent, new QWidget) {
    // Without this, a child widget leaves its Window colour unpainted.
    widget()->setAutoFillBackground(true);
    widget()->setFocusPolicy(Qt::NoFocus);
}

void Frame::setBackColor(const QColor& color) {
    setPaletteColors(widget(), {{QPalette::Window, color}});
}

QColor Frame::backColor() const { return widget()->palette().color(QPalette::Window); }

} // namespace lumiver

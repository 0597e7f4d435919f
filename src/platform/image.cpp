// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image.h"
#include "platform/palette.h"

#include <QLabel>

namespace lumiver {

Image::Image(Container& parent) : Control(parent, new QLabel) {
    label()->setFocusPolicy(Qt::NoFocus);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// The unchecked cast holds because the constructor hands Control a QLabel as its widget.
QLabel* Image::label() const { return static_cast<QLabel*>(widget()); }

void Image::setPicture(const QPixmap& picture) { label()->setPixmap(picture); }

void Image::setStretch(bool stretch) { label()->setScaledContents(stretch); }

void Image::setBorder(bool border) {
    label()->setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
    label()->setFrameShadow(QFrame::Plain);
    label()->setLineWidth(1);
    // A Plain frame is drawn in the palette's WindowText colour, so black here keeps the line
    // black under a dark theme too.
    setPaletteColors(label(), {{QPalette::WindowText, Qt::black}});
}

} // namespace lumiver

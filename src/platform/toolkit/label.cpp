// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/label.h"

#include <QLabel>
#include <QPalette>
#include <cstring>

#include "platform/system/file_names.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/undo.h"
#include "platform/toolkit/units.h"

namespace lumiver {

Label::Label(Container& parent) : Control(parent, new QLabel) {
    // Captions such as "Copy <Music> File" are text, never markup.
    label()->setTextFormat(Qt::PlainText);
    label()->setFocusPolicy(Qt::NoFocus);
    label()->setAutoFillBackground(false);
    setForeColor(defaultForeColor());
}

QLabel* Label::label() const { return static_cast<QLabel*>(widget()); }

QColor Label::defaultForeColor() { return systemColors().color(QPalette::ButtonText); }

void Label::setCaption(const QString& caption) {
    if (caption != caption_ && undo::wanted(this))
        undo::keep(this, [this, before = caption_] { setCaption(before); });
    caption_ = caption;
    label()->setText(displayText(caption));
    // Screen readers speak what the label shows, kept in step with it.
    setAccessibleName(label()->text());
    if (autoSize_)
        label()->adjustSize();
}

void Label::setForeColor(const QColor& color) {
    // Hover feedback sets every label of a set on each mouse move; a colour
    // the label already has costs a comparison, not a palette resolution.
    // The constructor gives every label its colour explicitly, so an equal
    // colour on a label with a palette of its own is its own, never inherited.
    // The same bytes as last time are the same colour: the cheapest test,
    // taken on nearly every move. Equal colours held in other bytes (another
    // colour model, say RGB against HSV) take the palette's comparison.
    if (hasGiven_ && std::memcmp(&given_, &color, sizeof(QColor)) == 0)
        return;
    given_ = color;
    hasGiven_ = true;
    if (label()->testAttribute(Qt::WA_SetPalette) &&
        label()->palette().color(QPalette::WindowText) == color)
        return;
    setPaletteColors(label(), {{QPalette::WindowText, color}});
}

QColor Label::foreColor() const { return label()->palette().color(QPalette::WindowText); }

void Label::setBackColor(const QColor& color) {
    setPaletteColors(label(), {{QPalette::Window, color}});
    label()->setAutoFillBackground(true);
}

void Label::setTransparent() { label()->setAutoFillBackground(false); }

void Label::setAlignment(Alignment alignment) {
    const Qt::Alignment h = alignment == Alignment::Left     ? Qt::AlignLeft
                            : alignment == Alignment::Center ? Qt::AlignHCenter
                                                             : Qt::AlignRight;
    // Old labels draw their text from the top of their rectangle.
    label()->setAlignment(h | Qt::AlignTop);
}

void Label::setAutoSize(bool on) {
    autoSize_ = on;
    if (on)
        label()->adjustSize();
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/flat_combo_box.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/toolkit/edges.h"
#include "platform/toolkit/palette.h"

namespace lumiver {

namespace {

// The old platform's measures, in logical pixels.
constexpr int kEdge = 2;         // the sunken edge around the box
constexpr int kButtonWidth = 16; // the drop-down button, as wide as a scroll bar
constexpr int kTextIndent = 2;

} // namespace

FlatComboBox::FlatComboBox() {
    setEditable(false);
    // Entries drawn as a list's, in the list's colours; some styles draw the
    // popup as a menu, in the menu's colours whatever the palette says.
    setItemDelegate(new QStyledItemDelegate(this));
}

void FlatComboBox::setColors(const QColor& back, const QColor& fore) {
    back_ = back;
    fore_ = fore;
    update();
}

QRect FlatComboBox::buttonRect() const {
    const QRect inside = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
    return QRect(inside.right() - kButtonWidth + 1, inside.top(), kButtonWidth, inside.height());
}

QRect FlatComboBox::entryField() const {
    const QRect inside = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
    return QRect(inside.left(), inside.top(), buttonRect().left() - inside.left(), inside.height());
}

void FlatComboBox::showPopup() {
    // The popup is a window of its own, which takes no colours from the
    // window; Qt gives it the menus' colours each time the list's style or
    // palette changes. It shows the list's own, as the old list did.
    QPalette own = systemColors();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
            own.setColor(group, role, back_);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
            own.setColor(group, role, fore_);
    }
    view()->window()->setPalette(own);
    QComboBox::showPopup();
}

void FlatComboBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all = rect();
    drawSunkenEdge(p, all);
    const QRect field = entryField();
    p.fillRect(field, back_);

    const QRect button = buttonRect();
    p.fillRect(button, systemColor(QPalette::Button));
    // Pressed while its popup is open, raised otherwise.
    const bool down = view()->isVisible();
    if (down)
        drawPressedEdge(p, button);
    else
        drawRaisedEdge(p, button);
    // The arrow: rows of 7, 5, 3 and 1 pixels.
    const QPoint tip(button.left() + (button.width() - 7) / 2 + (down ? 1 : 0),
                     button.top() + (button.height() - 4) / 2 + (down ? 1 : 0));
    for (int row = 0; row < 4; ++row)
        p.fillRect(QRect(tip.x() + row, tip.y() + row, 7 - 2 * row, 1),
                   systemColor(QPalette::ButtonText));

    const QRect text = field.adjusted(kTextIndent, 0, -1, 0);
    p.setPen(fore_);
    p.setFont(font());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, text.width()));
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QComboBox>

namespace lumiver {

// A drop-down list as the old toolkit drew it, the same under every style and
// scheme: a sunken edge, the entry on the list's own flat colour, a raised
// button with the arrow, and a popup list in the list's colours with the
// old platform's selection. The desktop's styles drew their own gradients
// or their own dark colours there, whatever the list asked for.
class FlatComboBox : public QComboBox {
public:
    FlatComboBox();
    void setColors(const QColor& back, const QColor& fore);
    // Where the entry's text is drawn, within the edge and left of the button.
    QRect entryField() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect buttonRect() const;
    QColor back_{255, 255, 255};
    QColor fore_{0, 0, 0};
};

} // namespace lumiver

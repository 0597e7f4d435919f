// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

#include "platform/control.h"

class QLabel;

namespace lumiver {

// An image control: a picture, stretched to the control or at its own size,
// with or without a single-line border.
class Image : public Control {
public:
    explicit Image(Container& parent);
    void setPicture(const QPixmap& picture);
    void setStretch(bool stretch);
    void setBorder(bool border);

private:
    QLabel* label() const;
};

} // namespace lumiver

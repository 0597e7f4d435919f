// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

#include "platform/toolkit/control.h"

namespace lumiver {

class PictureLabel;

// An image control: a picture, stretched to the control or at its own size,
// with or without a single-line border.
class Image : public Control {
public:
    explicit Image(Container& parent);
    void setPicture(const QPixmap& picture);
    // The picture in the file at path (a resource, say). It is read, and for
    // a stretched image scaled to the control, on a thread of its own while
    // the window is built, and is in place before the control first shows or
    // paints. Set the bounds and the stretch first. While the control is
    // hidden the pixels are given back, and read again when it shows.
    void setPicture(const QString& path);
    void setStretch(bool stretch);
    void setBorder(bool border);

private:
    PictureLabel* label() const;
};

} // namespace lumiver

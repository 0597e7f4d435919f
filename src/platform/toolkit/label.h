// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include "platform/toolkit/control.h"

class QLabel;

namespace lumiver {

// A label: a caption drawn in ForeColor, on its back colour or transparent.
class Label : public Control {
public:
    explicit Label(Container& parent);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    void setForeColor(const QColor& color);
    QColor foreColor() const;
    // Opaque labels fill their rectangle; transparent ones let the parent show.
    void setBackColor(const QColor& color);
    void setTransparent();
    void setAlignment(Alignment alignment);
    // Sized to its text, keeping its left and top.
    void setAutoSize(bool on);

    // The toolkit's default text colour for labels.
    static QColor defaultForeColor();

private:
    QLabel* label() const;
    QString caption_;
    bool autoSize_ = false;
    // The colour last given with setForeColor, byte for byte: the one
    // writer of the label's text colour, so an identical colour needs no
    // look into the palette.
    QColor given_;
    bool hasGiven_ = false;
};

} // namespace lumiver

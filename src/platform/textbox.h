// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/control.h"

class QLineEdit;

namespace lumiver {

// A text box. Text is kept exactly as written (a file name with bytes that
// are not UTF-8 keeps them); the box shows a displayable copy.
class TextBox : public Control {
public:
    explicit TextBox(Container& parent);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Locked: the user can select the text but not change it.
    void setLocked(bool locked);
    void setAlignment(Alignment alignment);
    void setColors(const QColor& back, const QColor& fore);

private:
    QLineEdit* edit() const;
    QString text_;
};

} // namespace lumiver

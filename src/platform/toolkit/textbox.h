// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/system/file_identity.h"
#include "platform/toolkit/control.h"

class QLineEdit;

namespace lumiver {

// A text box. Text is kept exactly as written (a file name with bytes that
// are not UTF-8 keeps them); the box shows a displayable copy.
class TextBox : public Control {
public:
    explicit TextBox(Container& parent);

    // Another text than the one shown drops the file identity below.
    void setText(const QString& text);
    const QString& text() const { return text_; }
    // A name box keeps, beside the name, the identity of the file the name
    // was when it was selected, for the actions on it to compare.
    void setFileIdentity(const FileIdentity& identity) { identity_ = identity; }
    const FileIdentity& fileIdentity() const { return identity_; }
    // Locked: the user can select the text but not change it.
    void setLocked(bool locked);
    void setAlignment(Alignment alignment);
    void setColors(const QColor& back, const QColor& fore);

private:
    QLineEdit* edit() const;
    QString text_;
    FileIdentity identity_;
};

} // namespace lumiver

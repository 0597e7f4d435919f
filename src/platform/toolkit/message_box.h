// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

namespace lumiver {

// Every box the program puts up, a message or a question: titled "Lumiver",
// its text shown as plain text (a name that is not valid UTF-8 readable),
// no icon, application-modal, and buttons that carry only their words,
// whatever pictures the desktop's style gives dialog buttons. Buttons added
// after construction come out as plain.
class PlainMessageBox : public QMessageBox {
public:
    explicit PlainMessageBox(const QString& text, StandardButtons buttons = Ok);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/message_box.h"

#include <QAbstractButton>

#include "platform/system/file_names.h"

namespace lumiver {

PlainMessageBox::PlainMessageBox(const QString& text, StandardButtons buttons) {
    setWindowTitle(QStringLiteral("Lumiver"));
    setTextFormat(Qt::PlainText);
    setText(displayText(text));
    setIcon(QMessageBox::NoIcon);
    setStandardButtons(buttons);
    setWindowModality(Qt::ApplicationModal);
}

void PlainMessageBox::showEvent(QShowEvent* event) {
    // Qt gives a standard button the style's picture as it makes it; the
    // last moment before the box shows catches every button added.
    for (QAbstractButton* button : buttons())
        button->setIcon(QIcon());
    QMessageBox::showEvent(event);
}

} // namespace lumiver

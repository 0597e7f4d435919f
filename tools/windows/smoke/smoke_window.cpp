// SPDX-License-Identifier: GPL-3.0-or-later
#include "smoke_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumiver {

// Both widgets are children of this window, which deletes them, so the members are plain pointers
// that own nothing.
SmokeWindow::SmokeWindow()
    : button_(new QPushButton(QStringLiteral("Click"), this)), label_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Lumiver smoke"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(button_);
    layout->addWidget(label_);
    // With the label as context, the connection ends when the label is destroyed.
    connect(button_, &QPushButton::clicked, label_,
            [this] { label_->setText(QStringLiteral("Clicked")); });
}

} // namespace lumiver

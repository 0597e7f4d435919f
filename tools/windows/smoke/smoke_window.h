// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace lumiver {

// A window with one button that rewrites a label: enough of Qt Widgets to
// show that painting, events and signals work in the Windows build.
class SmokeWindow : public QWidget {
public:
    SmokeWindow();

    QPushButton* button() const { return button_; }
    QLabel* label() const { return label_; }

private:
    QPushButton* button_;
    QLabel* label_;
};

} // namespace lumiver

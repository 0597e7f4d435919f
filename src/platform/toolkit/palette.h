// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <initializer_list>
#include <utility>

class QWidget;

namespace lumiver {

// Gives a widget's palette the colours named, role by role; the other roles
// keep theirs.
void setPaletteColors(QWidget* widget,
                      std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors);

// The light system colours of the old platform's standard scheme: black text
// on white boxes and grey buttons, white on navy for a selection. The
// designed windows keep them under every desktop scheme, so that a control
// whose colours the design leaves to the system stays readable beside the
// designed ones; dialogs and popups follow the desktop.
const QPalette& systemColors();
// One of them, as an active window shows it.
QColor systemColor(QPalette::ColorRole role);

} // namespace lumiver

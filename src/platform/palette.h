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

} // namespace lumiver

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

// The colours of a control whose face the style draws (a drop-down list):
// the designed ones, except under a style that draws faces in its own dark
// colours whatever a control asks for; there the face's text and the box
// take the style's own colours too, so that text and face come from one
// palette.
void setFaceColors(QWidget* widget, const QColor& back, const QColor& fore);

} // namespace lumiver

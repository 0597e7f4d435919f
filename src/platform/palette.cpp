// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/palette.h"

#include <QWidget>

namespace lumiver {

// Changes a copy of the widget's palette and sets it once; a role listed twice ends with the later
// colour.
void setPaletteColors(QWidget* widget,
                      std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors) {
    QPalette pal = widget->palette();
    for (const auto& [role, color] : colors)
        pal.setColor(role, color);
    widget->setPalette(pal);
}

} // namespace lumiver

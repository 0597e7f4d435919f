// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/palette.h"

#include <QWidget>

namespace lumiver {

// Changes chosen roles of a widget's palette, and builds one fixed light palette that is handed
// out whole or one colour at a time. The fixed palette is made on the first request and shared by
// the later ones, so its colours do not follow the desktop.
void setPaletteColors(QWidget* widget,
                      std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors) {
    QPalette pal = widget->palette();
    for (const auto& [role, color] : colors)
        pal.setColor(role, color);
    widget->setPalette(pal);
}

namespace {

QPalette makeSystemColors() {
    const QColor black(0, 0, 0), white(255, 255, 255), face(192, 192, 192);
    const QColor shadow(128, 128, 128), light(223, 223, 223), navy(0, 0, 128);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window; the calls below set further roles.
    QPalette p(black, face, white, shadow, QColor(160, 160, 160), black, white, white, face);
    p.setColor(QPalette::Shadow, black);
    p.setColor(QPalette::Midlight, light);
    p.setColor(QPalette::AlternateBase, face);
    p.setColor(QPalette::Highlight, navy);
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, black);
    p.setColor(QPalette::PlaceholderText, shadow);
    // setColor without a group writes all three groups, so the disabled greys come after the calls
    // above, which would otherwise overwrite the placeholder's.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, shadow);
    // A window that is not active shows the same colours.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        p.setColor(QPalette::Inactive, r, p.color(QPalette::Active, r));
    }
    return p;
}

} // namespace

const QPalette& systemColors() {
    static const QPalette palette = makeSystemColors();
    return palette;
}

QColor systemColor(QPalette::ColorRole role) {
    return systemColors().color(QPalette::Active, role);
}

} // namespace lumiver

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/title_bar.h"

#include <cstdint>

#include "platform/toolkit/x11.h"

namespace lumiver {

namespace {

// The Motif window manager hints, as window managers read them.
constexpr std::uint32_t kHasFunctions = 1u << 0;
constexpr std::uint32_t kHasDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorateBorder = 1u << 1;
constexpr std::uint32_t kDecorateTitle = 1u << 3;

} // namespace

void askForTitleAndBorderOnly(QWidget* topLevel) {
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return;
    const xcb_atom_t atom = x11::atom("_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    // Flags, functions, decorations, input mode, status.
    const std::uint32_t hints[5] = {kHasFunctions | kHasDecorations, kFunctionMove,
                                    kDecorateBorder | kDecorateTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, x11::windowOf(topLevel), atom, atom, 32,
                        5, hints);
    xcb_flush(connection);
}

} // namespace lumiver

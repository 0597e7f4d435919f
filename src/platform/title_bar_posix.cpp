// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/title_bar.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>

namespace lumiver {

namespace {

// The Motif window manager hints, as window managers read them.
constexpr std::uint32_t kHasFunctions = 1u << 0;
constexpr std::uint32_t kHasDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorateBorder = 1u << 1;
constexpr std::uint32_t kDecorateTitle = 1u << 3;

// The static keeps the atom once the server has given it; a failed reply leaves XCB_ATOM_NONE, so
// the next call asks again.
xcb_atom_t motifHintsAtom(xcb_connection_t* connection) {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom != XCB_ATOM_NONE)
        return atom;
    const char name[] = "_MOTIF_WM_HINTS";
    // The length leaves out the terminating null: 16 bytes less 1 is 15. The 0 lets the server
    // create a missing atom.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (reply) {
        atom = reply->atom;
        // The caller owns an xcb reply, allocated with malloc.
        std::free(reply);
    }
    return atom;
}

} // namespace

void askForTitleAndBorderOnly(QWidget* topLevel) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t atom = motifHintsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    // Flags, functions, decorations, input mode, status.
    const std::uint32_t hints[5] = {kHasFunctions | kHasDecorations, kFunctionMove,
                                    kDecorateBorder | kDecorateTitle, 0, 0};
    // winId() creates the native window if there is none yet. The atom serves as both property and
    // type; the five 32-bit items are 3, 4, 10, 0, 0.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(topLevel->winId()), atom,
                        atom, 32, 5, hints);
    // Without this the request could linger in xcb's output buffer.
    xcb_flush(connection);
}

} // namespace lumiver

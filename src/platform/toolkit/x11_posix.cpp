// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/x11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace lumiver::x11 {

xcb_connection_t* connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The table has no lock of its own, so calls must stay on one thread. A name is interned on its
// first successful call and answered from the table afterwards.
xcb_atom_t atom(const char* name) {
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    xcb_connection_t* c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    // Waits for the server's answer, a round trip that the table spares later calls. The 0
    // (only_if_exists) lets the server create an atom it does not have yet.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    // A failure is not stored, so the next call for this name asks the server again.
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t made = reply->atom;
    std::free(reply);
    known.insert(key, made);
    return made;
}

xcb_window_t windowOf(QWidget* topLevel) { return xcb_window_t(topLevel->winId()); }

} // namespace lumiver::x11

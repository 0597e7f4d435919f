// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/window_frame.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/toolkit/x11.h"

namespace lumiver {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

PropertyReply property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                       std::uint32_t longs) {
    return PropertyReply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr));
}

// Whether the window manager running now answers the question.
bool answersFrameRequests(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t request = x11::atom("_NET_REQUEST_FRAME_EXTENTS");
    const PropertyReply supported =
        property(c, root, x11::atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32 || request == XCB_ATOM_NONE)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == request)
            return true;
    }
    return false;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t window) {
    const PropertyReply extents =
        property(c, window, x11::atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (!extents || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// The root window of a window, or none where the window manager running now
// does not answer the question: it lists what it supports on the root.
xcb_window_t rootAnswering(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry && answersFrameRequests(c, geometry->root) ? geometry->root
                                                               : xcb_window_t(XCB_WINDOW_NONE);
}

void sendRequest(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window;
    ask.type = x11::atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
}

} // namespace

bool requestFrameExtents(QWidget* topLevel) {
    xcb_connection_t* c = x11::connection();
    if (!c)
        return false;
    const xcb_window_t window = x11::windowOf(topLevel);
    const xcb_window_t root = rootAnswering(c, window);
    if (root == XCB_WINDOW_NONE)
        return false;
    sendRequest(c, root, window);
    return true;
}

std::optional<QMargins> knownFrameExtents(QWidget* topLevel) {
    xcb_connection_t* c = x11::connection();
    if (!c)
        return std::nullopt;
    return frameExtents(c, x11::windowOf(topLevel));
}

std::optional<QMargins> askFrameExtents(QWidget* topLevel, QDeadlineTimer answerBy) {
    xcb_connection_t* c = x11::connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t window = x11::windowOf(topLevel);
    // Asked ahead, or the window was shown before.
    if (std::optional<QMargins> known = frameExtents(c, window))
        return known;
    const xcb_window_t root = rootAnswering(c, window);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    sendRequest(c, root, window);
    // The answer is a property the window manager sets on the window; Qt's
    // own event thread reads the connection's events, so the property is
    // looked at until it is there.
    do {
        if (std::optional<QMargins> answer = frameExtents(c, window))
            return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!answerBy.hasExpired());
    return std::nullopt;
}

} // namespace lumiver

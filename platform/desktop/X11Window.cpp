/*
 * Asks the X server about a window and its manager over the toolkit's own connection, and picks
 * out the native events that concern one window. Questions go out as property reads, each a round
 * trip that waits for its reply, while the event tests read the message they are given. Without an
 * X11 connection the questions end at once with empty or false. The frame can be learnt before
 * mapping by sending a request to the manager and then polling the window's property. Atom numbers
 * are kept in a cache without a lock, so the calls belong on one thread.
 */
#include "X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace platform {
namespace {

// Null before the application object exists and on other platforms. The connection stays the
// toolkit's: it is borrowed here and must not be closed.
xcb_connection_t* Connection() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Interned once: an atom's number never changes while the connection lasts,
// and asking again would cost a round trip on every resize.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    static xcb_connection_t* known = nullptr;
    static std::map<std::string, xcb_atom_t> atoms;
    // Numbers belong to the server that gave them, so another connection starts with an empty
    // cache.
    if (known != c) {
        atoms.clear();
        known = c;
    }
    if (const auto it = atoms.find(name); it != atoms.end()) return it->second;
    // The 0 has the server create a name it does not know yet, so no atom means that the request
    // failed, not that the name is unused.
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                             &std::free);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // A failure is not kept, so the next call asks again.
    if (atom != XCB_ATOM_NONE) atoms.emplace(name, atom);
    return atom;
}

// The 32-bit items of a property, empty when it is not set.
std::vector<std::uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const auto cookie = xcb_get_property(c, 0, window, name, type, 0, 64);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // An unset property comes back with format 0. One of another type keeps its format but brings
    // no value, so it ends as an empty vector below.
    if (!reply || reply->format != 32) return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: the four numbers of a frame are 16 bytes, 16 / 4 = 4 items.
    return std::vector<std::uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Whether window has a property name of any type with something in it.
bool Named(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
    // One 32-bit unit is enough to see that there is something in it; the text itself is not
    // needed.
    const auto cookie = xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    return reply && reply->type != XCB_ATOM_NONE && (reply->value_len > 0 || reply->bytes_after > 0);
}

bool ManagerRuns(xcb_connection_t* c) {
    // A manager that died leaves its mark on the root: the check window it
    // names must still exist, point to itself and carry the manager's name.
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> child = Property(c, Root(c), check, XCB_ATOM_WINDOW);
    if (child.size() != 1 || child[0] == XCB_WINDOW_NONE) return false;
    // If the window is gone, the server answers with an error instead of a reply, Property gives
    // an empty vector and the size test fails.
    const std::vector<std::uint32_t> itself = Property(c, child[0], check, XCB_ATOM_WINDOW);
    return itself.size() == 1 && itself[0] == child[0] && Named(c, child[0], Atom(c, "_NET_WM_NAME"));
}

}  // namespace

bool WindowManagerRuns() {
    xcb_connection_t* c = Connection();
    return c != nullptr && ManagerRuns(c);
}

// Not the plain opposite of WindowManagerRuns: without an X11 connection both are false.
bool NoWindowManager() {
    xcb_connection_t* c = Connection();
    return c != nullptr && !ManagerRuns(c);
}

std::optional<QMargins> FrameExtents(const QWidget* window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return std::nullopt;
    // winId makes the native window if the widget has none yet, so this can be asked before the
    // window is mapped.
    const std::vector<std::uint32_t> v =
        Property(c, xcb_window_t(window->winId()), Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (v.size() != 4) return std::nullopt;
    // For example 1, 1, 24, 2 becomes left 1, top 24, right 1, bottom 2.
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, top, right, bottom from left, right, top, bottom
}

std::optional<bool> WindowSystemMaximised(const QWidget* window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return std::nullopt;
    // Asked before the state is read, as a manager that was killed can leave its last
    // _NET_WM_STATE on the window.
    if (!ManagerRuns(c)) return false;
    const std::vector<std::uint32_t> state =
        Property(c, xcb_window_t(window->winId()), Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    const xcb_atom_t vert = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), horz = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    bool v = false, h = false;
    for (std::uint32_t a : state) v = v || a == vert, h = h || a == horz;
    // Both directions are needed: a window stretched only in height or only in width does not
    // count as maximised.
    return v && h;
}

bool SendFrameExtentsRequest(const QWidget* window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || !ManagerRuns(c)) return false;
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<std::uint32_t> supported = Property(c, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    // With nothing sent there is no answer to expect, and false lets RequestFrameExtents skip the
    // wait.
    if (request == XCB_ATOM_NONE || std::find(supported.begin(), supported.end(), request) == supported.end())
        return false;
    const auto id = xcb_window_t(window->winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Sent to the root with these two masks, the message reaches the client that manages the
    // root's children, which is the window manager; the window it is about is named inside.
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Otherwise the message could stay in xcb's buffer until a later call writes it out, and the
    // manager would lose the time between the request and the wait.
    xcb_flush(c);
    return true;
}

std::optional<QMargins> AwaitFrameExtents(const QWidget* window) {
    // The answer is a property the manager sets; asking for it is a round
    // trip that leaves the toolkit's events where they are. A manager that
    // is slow to answer costs at most the bound, and the frame is then learnt
    // after mapping as before.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // The property is looked at before the clock, so a frame already there returns without a
    // sleep. With half a millisecond between looks, the bound allows about 200 of them.
    do {
        if (const std::optional<QMargins> frame = FrameExtents(window)) return frame;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::optional<QMargins> RequestFrameExtents(const QWidget* window) {
    if (!SendFrameExtentsRequest(window)) return std::nullopt;
    return AwaitFrameExtents(window);
}

std::optional<QSize> ConfiguredSize(const QWidget* window, const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event that a client sent, as managers do to tell a window its place.
    // Masked off, a sent ConfigureNotify, 150, is 22 like the server's own.
    if (event == nullptr || (event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return std::nullopt;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
    // The field window names the one that was configured, which can be a child of the window the
    // event was reported to.
    if (configure->window != xcb_window_t(window->winId())) return std::nullopt;
    return QSize(configure->width, configure->height);
}

bool IsFrameExtentsChange(const QWidget* window, const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (event == nullptr || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    xcb_connection_t* c = Connection();
    // The window is compared first, so events of other windows never cost the atom's round trip.
    // Removing the property counts as a change too, after which FrameExtents comes back empty.
    return c != nullptr && property->window == xcb_window_t(window->winId()) &&
           property->atom == Atom(c, "_NET_FRAME_EXTENTS");
}

bool ManagerReportsFrames() {
    xcb_connection_t* c = Connection();
    // The root's _NET_SUPPORTED can outlive the manager that wrote it, so it counts only while one
    // runs.
    if (c == nullptr || !ManagerRuns(c)) return false;
    const std::vector<std::uint32_t> supported = Property(c, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), Atom(c, "_NET_FRAME_EXTENTS")) != supported.end();
}

bool IsMapNotify(const QWidget* window, const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (event == nullptr || (event->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
    // As with ConfigureNotify, this is the window that was mapped, so a child's mapping is not
    // taken for the window's own.
    return static_cast<const xcb_map_notify_event_t*>(message)->window == xcb_window_t(window->winId());
}

}  // namespace platform

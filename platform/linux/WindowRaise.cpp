// SPDX-License-Identifier: MIT
#include "platform/WindowRaise.h"
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace vexel {

namespace {

// Brings a window of a given process to the front over X11. raiseWindow opens a connection for the
// one call, walks the top-level windows, and picks the first whose title and process id both
// match; it maps that window and asks the window manager to activate it. True means that the
// request was sent, not that the window manager obeyed. XCB hands out replies allocated with
// malloc, so they are held in this pointer, which releases them with free.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Waits for the server's answer. The 0 asks it to create a name it does not know yet, so
// XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type) {
    // The limit counts 32-bit units: 4096 of them are 16384 bytes, and a longer value is cut
    // there. The pointer is null when the request fails.
    return {xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr),
            &std::free};
}

class Display {
public:
    // xcb_connect() returns an object even when it fails, and that object must be disconnected
    // too. Check usable() before calling root(), which reads the server's setup data.
    Display() : m_connection(xcb_connect(nullptr, &m_screenNumber)) {}
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool usable() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* connection() const { return m_connection; }

    xcb_window_t root() const {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // For the display ":0.1" the screen number is 1, so the iterator steps once. The test on
        // rem stops it at the last screen.
        for (int i = 0; i < m_screenNumber && screens.rem > 1; ++i) {
            xcb_screen_next(&screens);
        }
        return screens.data->root;
    }

private:
    // Must stay declared before m_connection: members are initialised in this order, and
    // xcb_connect() writes the screen number here. The other way round, the 0 would overwrite it.
    int m_screenNumber = 0;
    xcb_connection_t* m_connection;
};

// The managed windows from the window manager's list; without a window
// manager, the children of the root window.
std::vector<xcb_window_t> topLevelWindows(const Display& display) {
    xcb_connection_t* connection = display.connection();
    const auto list = property(connection, display.root(),
                               internAtom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (list && list->format == 32 && xcb_get_property_value_length(list.get()) > 0) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        // The length is in bytes and an id takes four: 12 bytes give 3 windows. An empty list does
        // not get here but falls back to the root's children.
        return {ids, ids + xcb_get_property_value_length(list.get()) / 4};
    }
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, display.root()), nullptr),
        &std::free);
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::string textProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                         xcb_atom_t type) {
    const auto reply = property(connection, window, name, type);
    if (!reply || reply->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

std::optional<pid_t> windowOwner(xcb_connection_t* connection, xcb_window_t window) {
    const auto reply =
        property(connection, window, internAtom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // A window without a usable process id yields nothing, which equals no owner, so raiseWindow
    // passes over it.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return static_cast<pid_t>(
        *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
}

bool underWayland() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return std::getenv("WAYLAND_DISPLAY") != nullptr ||
           (session != nullptr && std::strcmp(session, "wayland") == 0);
}

}  // namespace

bool raiseWindow(const std::string& title, pid_t owner) {
    // Checked before connecting, because an X server may well answer inside a Wayland session too.
    if (underWayland()) {
        return false;
    }
    const Display display;
    if (!display.usable()) {
        return false;
    }
    xcb_connection_t* connection = display.connection();
    const xcb_atom_t utf8Name = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = internAtom(connection, "UTF8_STRING");
    for (const xcb_window_t window : topLevelWindows(display)) {
        std::string name = textProperty(connection, window, utf8Name, utf8String);
        if (name.empty()) {
            name = textProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        }
        // Our own floating window carries the same title: only the owner's counts.
        if (name != title || windowOwner(connection, window) != owner) {
            continue;
        }
        xcb_map_window(connection, window);
        xcb_client_message_event_t activate{};
        activate.response_type = XCB_CLIENT_MESSAGE;
        activate.format = 32;
        activate.window = window;
        activate.type = internAtom(connection, "_NET_ACTIVE_WINDOW");
        activate.data.data32[0] = 2;  // a request from a pager-like tool, honoured as the user's
        activate.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the root window with the substructure masks, so that it reaches the window
        // manager, not the window itself.
        xcb_send_event(connection, 0, display.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&activate));
        // XCB buffers requests; without the flush they could be lost when Display disconnects on
        // return.
        xcb_flush(connection);
        return true;
    }
    return false;
}

}  // namespace vexel

// SPDX-License-Identifier: MIT
// Stands in for the outside web front-end: records its process id in the file
// named by VEXEL_FAKE_FRONT_END_MARK and, on an X display, keeps a hidden
// top-level window titled "Vexel" until it is stopped.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// On an X display the window is set up before the process id is appended to the mark file, so a
// test that has read the id knows the setup step is over. atom turns names without a predefined
// constant into the ids that createHiddenWindow needs. The connection stays open during the wait,
// because the X server destroys a client's windows when it disconnects. The process ends by itself
// after about a minute if nobody kills it.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    // A failed request gives no reply; 0 is the X value for "no atom".
    const xcb_atom_t found = reply != nullptr ? reply->atom : 0;
    // The caller owns an xcb reply and must free it; free accepts null.
    std::free(reply);
    return found;
}

void createHiddenWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    // A new window stays invisible until it is mapped, and nothing here maps it.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 200, 200, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char title[] = "Vexel";
    // The length leaves out the terminating null: sizeof title is 6, so 5 bytes are sent.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof title - 1, title);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_NAME"),
                        atom(connection, "UTF8_STRING"), 8, sizeof title - 1, title);
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    // xcb buffers requests, and main only sleeps from here on, so unsent ones would stay in the
    // buffer.
    xcb_flush(connection);
}

}  // namespace

int main() {
    xcb_connection_t* connection = nullptr;
    if (std::getenv("DISPLAY") != nullptr) {
        connection = xcb_connect(nullptr, nullptr);
        // xcb_connect does not return null on failure; the error state has to be asked for.
        if (xcb_connection_has_error(connection) == 0) {
            createHiddenWindow(connection);
        }
    }
    const char* mark = std::getenv("VEXEL_FAKE_FRONT_END_MARK");
    if (mark != nullptr) {
        // The temporary stream closes at the end of this statement, so the id is in the file
        // before the long wait. Appending lets several processes share one file.
        std::ofstream(mark, std::ios::app) << ::getpid() << "\n";
    }
    for (int second = 0; second < 60; ++second) {
        ::sleep(1);
    }
    if (connection != nullptr) {
        xcb_disconnect(connection);
    }
    return 0;
}

#include "platform/atspi/ActiveWindow.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atomReply(xcb_connection_t *c, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// A single 32-bit value of a property, or 0.
std::uint32_t cardinalProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
    std::uint32_t value = 0;
    if (reply && reply->type == type && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    std::free(reply);
    return value;
}

}   // namespace

ActiveWindow::ActiveWindow()
{
    if (!std::getenv("DISPLAY"))
        return;
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.rem ? it.data->root : XCB_NONE;
    const auto active = xcb_intern_atom(connection_, 0, 18, "_NET_ACTIVE_WINDOW");
    const auto pid = xcb_intern_atom(connection_, 0, 11, "_NET_WM_PID");
    netActiveWindow_ = atomReply(connection_, active);
    netWmPid_ = atomReply(connection_, pid);
    if (root_ != XCB_NONE) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    }
}

ActiveWindow::~ActiveWindow()
{
    if (connection_)
        xcb_disconnect(connection_);
}

xcb_window_t ActiveWindow::activeWindow()
{
    return cardinalProperty(connection_, root_, netActiveWindow_, XCB_ATOM_WINDOW);
}

unsigned ActiveWindow::windowPid(xcb_window_t window)
{
    if (const auto it = pids_.find(window); it != pids_.end())
        return it->second;
    // Asked to hear of its destruction first, so no later window with the same id inherits it.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    const unsigned pid = cardinalProperty(connection_, window, netWmPid_, XCB_ATOM_CARDINAL);
    if (pid != 0) {
        if (pids_.size() > 256)
            pids_.clear();
        pids_.emplace(window, pid);
    }
    return pid;
}

void ActiveWindow::handleEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        switch (event->response_type & 0x7F) {
        case XCB_DESTROY_NOTIFY:
            pids_.erase(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            break;
        case XCB_PROPERTY_NOTIFY:
            if (reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == netActiveWindow_)
                activeKnown_ = false;
            break;
        default: break;
        }
        std::free(event);
    }
}

unsigned ActiveWindow::processId()
{
    if (!connection_ || root_ == XCB_NONE || netActiveWindow_ == XCB_NONE ||
        xcb_connection_has_error(connection_))
        return 0;
    handleEvents();
    if (!activeKnown_) {
        activeKnown_ = true;
        active_ = activeWindow();
        // A window destroyed before the answer must not lend its process to a new one; a change
        // that came with the answer is fetched again next time.
        handleEvents();
    }
    return active_ == XCB_NONE ? 0 : windowPid(active_);
}

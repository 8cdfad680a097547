/*
 * Follows one tray icon at a time over its own X connection. expect() names the process and clears
 * the state; the two wait calls then read events until that state changes or the deadline passes.
 * In between, handle() moves the state on: a reparenting into the panel picks the icon window, its
 * mapping sets the time, its destruction ends it. Events are read only inside the waits, so a time
 * is the moment of reading, and a caller that waits late gets a late time.
 */
#include "TrayWatch.h"
#include "XcbDisplay.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>

TrayWatch::TrayWatch()
{
    c_ = xcbConnectDisplay(root_);
    if (xcb_connection_has_error(c_)) {
        error_ = "cannot open the X display";
        return;
    }
    netWmPid_ = atom("_NET_WM_PID");

    // New top-level windows, and their reparenting into the tray, are reported to the root.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    panel_ = findPanel(root_, 0);
    if (panel_ == XCB_NONE)
        error_ = "no tray host: trayer's \"panel\" window is missing";
    xcb_flush(c_);
}

TrayWatch::~TrayWatch()
{
    // xcb hands out a connection object even when connecting failed, and that object has to be
    // released too, so the pointer is tested and not the error state.
    if (c_)
        xcb_disconnect(c_);
}

xcb_atom_t TrayWatch::atom(const char *name)
{
    auto r = xcbReply(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

bool TrayWatch::isPanel(xcb_window_t window)
{
    auto r = xcbReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
    if (!r)
        return false;
    static const char kClass[] = "panel\0trayer";   // instance and class, each NUL-terminated
    const int length = xcb_get_property_value_length(r.get());
    // The literal has 13 bytes with its final NUL, so 12 are compared. They include the NUL
    // between the two names, which is why this is memcmp and not a string comparison.
    return length >= static_cast<int>(sizeof kClass) - 1 &&
           std::memcmp(xcb_get_property_value(r.get()), kClass, sizeof kClass - 1) == 0;
}

// The panel is a top-level window or the child of a window manager's frame.
xcb_window_t TrayWatch::findPanel(xcb_window_t window, int depth)
{
    auto tree = xcbReply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
    if (!tree)
        return XCB_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All children of this window are tested before any of them is searched. Starting from the
    // root at depth 0, the search ends at depth 2, so it reaches windows up to three levels below
    // the root.
    for (int i = 0; i < count; ++i) {
        if (isPanel(children[i]))
            return children[i];
    }
    if (depth >= 2)
        return XCB_NONE;
    for (int i = 0; i < count; ++i) {
        if (const xcb_window_t found = findPanel(children[i], depth + 1))
            return found;
    }
    return XCB_NONE;
}

bool TrayWatch::insidePanel(xcb_window_t window)
{
    // Climbs from the window to its ancestors, since the icon may sit in a container inside the
    // panel. Each level costs a round trip to the server; the limit of 32 bounds them, and a
    // window that vanishes meanwhile counts as outside.
    for (int level = 0; level < 32 && window != XCB_NONE; ++level) {
        if (window == panel_)
            return true;
        if (window == root_)
            return false;
        auto tree = xcbReply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        if (!tree)
            return false;
        window = tree->parent;
    }
    return false;
}

std::optional<unsigned> TrayWatch::windowPid(xcb_window_t window)
{
    auto r = xcbReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, netWmPid_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // The length is in bytes, so one 32-bit value needs 4. A window without the property gives a
    // reply with format 0 and ends here too.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
}

void TrayWatch::expect(pid_t pid)
{
    expected_ = pid;
    icon_ = XCB_NONE;
    mappedAt_.reset();
    gone_ = false;
}

void TrayWatch::adoptIcon(xcb_window_t window, Clock::time_point received)
{
    icon_ = window;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Listening starts before the map state is asked for, and the server handles requests in
    // order. A mapping that came earlier shows in the attributes, a later one arrives as an event,
    // so none falls between.
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    // The host may have mapped it before we listened: then the reparenting time stands.
    auto attributes =
        xcbReply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        mappedAt_ = received;
}

void TrayWatch::handle(const xcb_generic_event_t *event, Clock::time_point received)
{
    // The top bit only marks events sent by another client; without the mask those would match no
    // case.
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        // The cheap tests stand first because insidePanel() and windowPid() wait for server
        // replies. Once an icon is adopted, further windows of the same process are ignored until
        // the next expect().
        if (icon_ == XCB_NONE && expected_ > 0 && e->event == root_ && insidePanel(e->parent) &&
            windowPid(e->window) == static_cast<unsigned>(expected_))
            adoptIcon(e->window, received);
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        // Only the first mapping counts, so an icon that is hidden and mapped again keeps its
        // original time.
        if (e->window == icon_ && e->event == icon_ && !mappedAt_)
            mappedAt_ = received;
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (e->window == icon_)
            gone_ = true;
        break;
    }
    default: break;
    }
}

bool TrayWatch::pumpUntil(const std::function<bool()> &done, Clock::time_point deadline)
{
    while (!done()) {
        // Waiting for a reply, as handle() may do, can move events from the socket into xcb's own
        // queue, where poll() does not see them. The queue is therefore emptied before every
        // poll().
        while (xcb_generic_event_t *event = xcb_poll_for_event(c_)) {
            const Clock::time_point received = Clock::now();
            handle(event, received);
            std::free(event);
            if (done())
                return true;
        }
        if (xcb_connection_has_error(c_))
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            return false;
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        // The cast drops fractions: with 0.4 ms left it gives 0, and poll() would return at once
        // and the loop would spin. The added millisecond prevents that, at the price of running
        // slightly past the deadline.
        poll(&p, 1, static_cast<int>(left) + 1);
    }
    return true;
}

std::optional<TrayWatch::Clock::time_point> TrayWatch::waitForIcon(Clock::time_point deadline)
{
    // The result can be ignored: after a timeout or a lost connection mappedAt_ is still empty and
    // says the same.
    pumpUntil([this] { return mappedAt_.has_value(); }, deadline);
    return mappedAt_;
}

bool TrayWatch::waitForIconGone(Clock::time_point deadline)
{
    // No window was adopted since expect(), so no destruction can be reported and waiting would
    // only use up the deadline.
    if (icon_ == XCB_NONE)
        return true;
    return pumpUntil([this] { return gone_; }, deadline);
}

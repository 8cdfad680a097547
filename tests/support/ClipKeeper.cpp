// A clipboard manager that prevents an empty clipboard, as KDE's Klipper does by default: it
// watches the CLIPBOARD owner (XFixes), reads the text of every new owner, and when the clipboard
// is emptied or its owner goes away it takes the clipboard itself and offers the last text.
//   clip_keeper
// Prints "ready" once it watches; "kept <text>" after reading a new owner's text; "refilled
// <text>" after taking the clipboard back. Ends when its standard input closes.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace {

xcb_connection_t *c = nullptr;
xcb_window_t window = XCB_NONE;
xcb_atom_t clipboard, targets, utf8, textAtom, incoming;
std::optional<std::string> last;   // the last text offered by another owner

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

void say(const char *what, const std::string &text)
{
    std::printf("%s %s\n", what, text.c_str());
    std::fflush(stdout);
}

void notify(const xcb_selection_request_event_t *request, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = request->time;
    n.requestor = request->requestor;
    n.selection = request->selection;
    n.target = request->target;
    n.property = property;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&n));
}

// Another program asks for our text: TARGETS, or the text as UTF8_STRING, STRING or TEXT.
void answer(const xcb_selection_request_event_t *request)
{
    // An old requestor names no property: the target's name is the one to use.
    const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    if (request->selection != clipboard || !last) {
        notify(request, XCB_NONE);
        return;
    }
    if (request->target == targets) {
        const xcb_atom_t offered[] = {targets, utf8, XCB_ATOM_STRING, textAtom};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 4,
                            offered);
    } else if (request->target == utf8 || request->target == XCB_ATOM_STRING || request->target == textAtom) {
        const xcb_atom_t type = request->target == textAtom ? utf8 : request->target;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, type, 8,
                            std::uint32_t(last->size()), last->data());
    } else {
        notify(request, XCB_NONE);
        return;
    }
    notify(request, property);
}

// The new owner's text arrived in our property (or the owner refused: property None).
void received(const xcb_selection_notify_event_t *n)
{
    if (n->property == XCB_NONE)
        return;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, n->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
    if (reply && reply->type == utf8 && reply->format == 8) {
        last = std::string(static_cast<const char *>(xcb_get_property_value(reply)),
                           std::size_t(xcb_get_property_value_length(reply)));
        say("kept", *last);
    }
    std::free(reply);
}

void ownerChanged(const xcb_xfixes_selection_notify_event_t *n)
{
    if (n->selection != clipboard || n->owner == window)
        return;
    if (n->owner != XCB_NONE) {
        // Another program copied: read what it offers.
        xcb_convert_selection(c, window, clipboard, utf8, incoming, n->selection_timestamp);
        return;
    }
    // Emptied, or its owner went away: take it back with the last text.
    if (!last)
        return;
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    say("refilled", *last);
}

}   // namespace

int main()
{
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard = atom("CLIPBOARD");
    targets = atom("TARGETS");
    utf8 = atom("UTF8_STRING");
    textAtom = atom("TEXT");
    incoming = atom("CLIP_KEEPER_TEXT");

    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) {
        std::fprintf(stderr, "the X server has no XFixes\n");
        return 1;
    }
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    xcb_xfixes_select_selection_input(c, window, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // A text already on the clipboard is read as well, as a manager does when it starts.
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (owner && owner->owner != XCB_NONE)
        xcb_convert_selection(c, window, clipboard, utf8, incoming, XCB_CURRENT_TIME);
    std::free(owner);
    std::printf("ready\n");
    std::fflush(stdout);

    const std::uint8_t selectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == selectionNotify)
                ownerChanged(reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event));
            else if (type == XCB_SELECTION_REQUEST)
                answer(reinterpret_cast<const xcb_selection_request_event_t *>(event));
            else if (type == XCB_SELECTION_NOTIFY)
                received(reinterpret_cast<const xcb_selection_notify_event_t *>(event));
            std::free(event);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c))
            return 1;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return 0;
        }
    }
}

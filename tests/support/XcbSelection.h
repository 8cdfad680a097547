#pragma once

// The pieces every small clipboard owner of the tests needs: atoms by name and the answer to a
// selection request. Header only, for the stand-alone helper programs.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

inline xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// Tells the requestor its conversion is in property (XCB_NONE: refused).
inline void notifyRequestor(xcb_connection_t *c, const xcb_selection_request_event_t *request,
                            xcb_atom_t property)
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

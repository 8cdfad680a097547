#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

// Replies and errors of xcb are malloc'd for the caller, who frees them with the C allocator.
struct XcbFree {
    void operator()(void *p) const { std::free(p); }
};

template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// Takes ownership of a reply (or error); null stays null.
template <typename T>
XcbReply<T> xcbReply(T *reply)
{
    return XcbReply<T>(reply);
}

// The atom of the given name, created when the server does not know it yet; XCB_NONE when the
// server gives no answer. A round trip.
xcb_atom_t internAtom(xcb_connection_t *connection, std::string_view name);

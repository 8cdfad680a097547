/*
 * Resolves a name to its atom by sending one request and blocking for the reply, freed on return.
 */
#include "platform/x11/XcbReply.h"

#include <cstdint>

xcb_atom_t internAtom(xcb_connection_t *connection, std::string_view name)
{
    const auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data());
    const auto reply = xcbReply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : XCB_NONE;
}

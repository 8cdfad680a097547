/*
 * Asks the X server over a separate connection and waits for each reply. Lists and numbers held in
 * properties are read through values(), and the other methods turn them into names, fractions,
 * rectangles or windows; title() reads its text itself. A request that fails, for instance because
 * the window is gone, yields a fallback such as an empty result, XCB_NONE or an opacity of 1, so
 * callers cannot tell it from absence.
 */
#include "XProbe.h"
#include "XcbDisplay.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <stdexcept>

XProbe::XProbe()
{
    c_ = xcbConnectDisplay(root_);
    if (xcb_connection_has_error(c_)) {
        // A connection in error must still be released, and the destructor does not run when the
        // constructor throws.
        xcb_disconnect(c_);
        throw std::runtime_error("no X display");
    }
}

XProbe::~XProbe()
{
    xcb_disconnect(c_);
}

xcb_atom_t XProbe::atom(const char *name) const
{
    auto r = xcbReply(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

std::vector<std::uint32_t> XProbe::values(xcb_window_t window, const char *property) const
{
    // The length counts 4-byte units, so at most 1024 values are read and the rest is cut off.
    auto r = xcbReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    // An absent property comes back with format 0 and ends here too.
    if (!r || r->format != 32)
        return {};
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(r.get()));
    // The value length is in bytes: 12 bytes make 3 values.
    return {data, data + xcb_get_property_value_length(r.get()) / 4};
}

QStringList XProbe::atomNames(xcb_window_t window, const char *property) const
{
    QStringList names;
    for (std::uint32_t a : values(window, property)) {
        auto r = xcbReply(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr));
        if (r)
            names << QString::fromLatin1(xcb_get_atom_name_name(r.get()),
                                         xcb_get_atom_name_name_length(r.get()));
    }
    return names;
}

double XProbe::opacity(xcb_window_t window) const
{
    const auto v = values(window, "_NET_WM_WINDOW_OPACITY");
    // The full 32-bit range maps to 0..1, so 0x80000000 gives about 0.5.
    return v.empty() ? 1.0 : double(v.front()) / double(0xFFFFFFFFu);
}

xcb_window_t XProbe::activeWindow() const
{
    const auto v = values(root_, "_NET_ACTIVE_WINDOW");
    return v.empty() ? XCB_NONE : v.front();
}

xcb_window_t XProbe::inputFocus() const
{
    auto r = xcbReply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    // The focus may also be the constant 1 (pointer root), which is no window.
    return r ? r->focus : XCB_NONE;
}

QRect XProbe::workArea() const
{
    const auto v = values(root_, "_NET_WORKAREA");
    if (v.size() < 4)
        return {};
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

QRect XProbe::geometry(xcb_window_t window) const
{
    auto g = xcbReply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    // The geometry reply's position is relative to the parent, often a frame, so the window's
    // origin is translated to root coordinates instead.
    auto t = xcbReply(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    if (!g || !t)
        return {};
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

bool XProbe::viewable(xcb_window_t window) const
{
    auto r = xcbReply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t XProbe::frameOf(xcb_window_t window) const
{
    // Climbs until the parent is the root. For a client inside a frame, the first step moves to
    // the frame and the second returns it; an unframed window returns itself, and the root, having
    // no parent, gives XCB_NONE.
    for (;;) {
        auto r = xcbReply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        if (!r || r->parent == XCB_NONE)
            return XCB_NONE;
        if (r->parent == root_)
            return window;
        window = r->parent;
    }
}

std::vector<xcb_window_t> XProbe::stacking() const
{
    const auto v = values(root_, "_NET_CLIENT_LIST_STACKING");
    return {v.begin(), v.end()};
}

QString XProbe::title(xcb_window_t window) const
{
    auto r = xcbReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024), nullptr));
    // A property of another type also arrives with length 0, so it falls through to the older
    // WM_NAME.
    if (r && xcb_get_property_value_length(r.get()) > 0)
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r.get())),
                                 xcb_get_property_value_length(r.get()));
    r = xcbReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!r)
        return {};
    return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(r.get())),
                               xcb_get_property_value_length(r.get()));
}

std::vector<xcb_window_t> XProbe::viewableNamed(const QString &wanted) const
{
    // Clients sit a few levels below the root, inside the window manager's frames.
    std::vector<xcb_window_t> found;
    std::vector<std::pair<xcb_window_t, int>> todo{{root_, 0}};
    while (!todo.empty()) {
        const auto [w, depth] = todo.back();
        todo.pop_back();
        auto r = xcbReply(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!r)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(r.get());
        for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i) {
            // Nothing below an unviewable window can be viewable, so its whole subtree is skipped.
            if (!viewable(children[i]))
                continue;
            if (title(children[i]) == wanted)
                found.push_back(children[i]);
            else if (depth < 3)
                todo.emplace_back(children[i], depth + 1);
        }
    }
    return found;
}

bool XProbe::compositorRunning() const
{
    auto r = xcbReply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom("_NET_WM_CM_S0")), nullptr));
    return r && r->owner != XCB_NONE;
}

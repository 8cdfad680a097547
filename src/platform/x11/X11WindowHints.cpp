#include "platform/x11/X11WindowHints.h"

#include "platform/x11/XcbReply.h"

#include <QGuiApplication>
#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

// Where there is no X server to talk to.
class NoWindowHints : public WindowHints {
public:
    bool connected() const override { return false; }
    void keepOffTaskbarAndPager(WindowId) override {}
    void dropGroupOwner(WindowId) override {}
    bool compositorRunning() override { return false; }
    void sendOpacityNow() override {}
    void leaveStayOnTopBand(WindowId) override {}
    std::optional<FrameMargins> frameMargins(WindowId, std::chrono::milliseconds) override
    {
        return std::nullopt;
    }
    void giveInputFocus(WindowId) override {}
};

// _NET_WM_STATE client messages: the action, and who asks (1: an application).
constexpr std::uint32_t kRemoveState = 0;
constexpr std::uint32_t kFromApplication = 1;

}   // namespace

X11WindowHints::X11WindowHints(xcb_connection_t *connection, std::optional<int> screen) :
    connection_(connection), screen_(screen)
{}

void X11WindowHints::keepOffTaskbarAndPager(WindowId window)
{
    // This replaces the whole list, so it is set while unmapped: the toolkit adds its own states
    // to these when it maps the window, and the window manager drops them all when the window is
    // withdrawn again.
    const xcb_atom_t states[] = {internAtom(connection_, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection_, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, xcb_window_t(window),
                        internAtom(connection_, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection_);
}

void X11WindowHints::dropGroupOwner(WindowId window)
{
    xcb_delete_property(connection_, xcb_window_t(window), XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection_);
}

bool X11WindowHints::compositorRunning()
{
    if (!screen_)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    const std::string name = "_NET_WM_CM_S" + std::to_string(*screen_);
    const xcb_atom_t selection = internAtom(connection_, name);
    if (selection == XCB_NONE)
        return false;
    const auto owner = xcbReply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void X11WindowHints::sendOpacityNow()
{
    // Qt sets _NET_WM_WINDOW_OPACITY without flushing the connection.
    xcb_flush(connection_);
}

void X11WindowHints::leaveStayOnTopBand(WindowId window)
{
    // Both names of the band: _NET_WM_STATE_ABOVE, and the older KDE one Qt also sets.
    tellWindowManager(xcb_window_t(window), "_NET_WM_STATE",
                      {kRemoveState, internAtom(connection_, "_NET_WM_STATE_ABOVE"),
                       internAtom(connection_, "_NET_WM_STATE_STAYS_ON_TOP"), kFromApplication, 0});
}

std::optional<FrameMargins> X11WindowHints::frameMargins(WindowId window, std::chrono::milliseconds wait)
{
    // The window manager tells the frame's size only when asked (or once it has framed the
    // window), by setting _NET_FRAME_EXTENTS on it.
    const auto id = xcb_window_t(window);
    const xcb_atom_t extents = internAtom(connection_, "_NET_FRAME_EXTENTS");
    tellWindowManager(id, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0});
    const auto start = std::chrono::steady_clock::now();
    std::optional<FrameMargins> margins;
    while (!(margins = frameExtents(id, extents)) && std::chrono::steady_clock::now() - start < wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return margins;
}

void X11WindowHints::giveInputFocus(WindowId window)
{
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void X11WindowHints::tellWindowManager(xcb_window_t window, std::string_view message,
                                       const std::array<std::uint32_t, 5> &data)
{
    const auto tree =
        xcbReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(connection_, message);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(connection_, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection_);
}

// _NET_FRAME_EXTENTS holds left, right, top, bottom.
std::optional<FrameMargins> X11WindowHints::frameExtents(xcb_window_t window, xcb_atom_t property)
{
    const auto reply = xcbReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return FrameMargins{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
}

std::unique_ptr<WindowHints> createWindowHints()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::make_unique<NoWindowHints>();
    std::optional<int> screen;
    if (Display *display = x11->display())
        screen = XDefaultScreen(display);
    return std::make_unique<X11WindowHints>(x11->connection(), screen);
}

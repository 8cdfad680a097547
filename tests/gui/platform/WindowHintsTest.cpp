// The X11 window hints on the test session's desktop (openbox, xcompmgr), checked from a client of
// the test's own: what reached the server and what the window manager made of it.
#include "Display.h"
#include "PlatformHarness.h"
#include "XcbDisplay.h"
#include "platform/WindowHints.h"

#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Tests act through hints or QWindow and read the result back over c. The server keeps no order
// between requests of different connections, and the window manager reacts in its own time, so a
// change is awaited with waitFor or settle before it is judged.
class WindowHintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        // Borrowed from own, which closes it; nothing here may disconnect it.
        c = own.get();
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        hints = createWindowHints();
        ASSERT_TRUE(hints->connected());
    }

    xcb_atom_t atom(const char *name) const
    {
        // The 0 asks the server to create a name it does not know yet, so XCB_NONE comes back only
        // when the request failed.
        const auto r = xcbReply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : XCB_NONE;
    }
    std::vector<std::uint32_t> values(xcb_window_t window, const char *property) const
    {
        const auto r = xcbReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
        // A property that does not exist is answered with format 0, so it ends here as an empty
        // list. Tests use that emptiness to tell that a property is absent.
        if (!r || r->format != 32)
            return {};
        const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(r.get()));
        // The length is in bytes: two atoms are 8 bytes, 8 / 4 = 2 values. The request above reads
        // at most 64 of them.
        return {v, v + xcb_get_property_value_length(r.get()) / 4};
    }
    bool hasState(xcb_window_t window, const char *state) const
    {
        const auto states = values(window, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), atom(state)) != states.end();
    }
    bool viewable(xcb_window_t window) const
    {
        const auto r =
            xcbReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        // Viewable is stricter than mapped: every ancestor must be mapped too, the window
        // manager's frame included.
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // The window's place on the screen.
    QRect geometry(xcb_window_t window) const
    {
        // The x and y of this reply are relative to the parent, which is the frame once the window
        // is framed. Only the size is taken from it; the place comes from translating the window's
        // corner (0, 0) to the root.
        const auto g = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        const auto t = xcbReply(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
        return g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
    }
    // The window manager's frame: the window's ancestor just below the root.
    xcb_window_t frameOf(xcb_window_t window) const
    {
        // Climbs one parent at a time. A window that sits directly on the root is returned itself,
        // which is how a test sees that it has no frame yet; the root, or a window that is gone,
        // gives XCB_NONE.
        for (;;) {
            const auto r = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!r || r->parent == XCB_NONE)
                return XCB_NONE;
            if (r->parent == root)
                return window;
            window = r->parent;
        }
    }
    bool windowManagerRuns() const { return !values(root, "_NET_SUPPORTING_WM_CHECK").empty(); }

    static xcb_window_t id(const QWindow &w) { return xcb_window_t(w.winId()); }
    bool showAndWait(QWindow &w)
    {
        w.show();
        return waitFor([&] { return viewable(id(w)); });
    }

    OwnConnection own;
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_NONE;
    std::unique_ptr<WindowHints> hints;
};

TEST_F(WindowHintsTest, AWindowKeptOffTheTaskbarStaysOffWhenShownWithTheToolkitsStatesBeside)
{
    QWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setGeometry(100, 100, 200, 80);
    // Makes the native window without showing it, so the hint is set before the window manager
    // first handles the window.
    window.create();
    hints->keepOffTaskbarAndPager(window.winId());
    // Sent on the toolkit's connection: the server may still be busy with our own requests.
    EXPECT_TRUE(waitFor([&] { return hasState(id(window), "_NET_WM_STATE_SKIP_TASKBAR"); }, 2000));
    EXPECT_TRUE(hasState(id(window), "_NET_WM_STATE_SKIP_PAGER"));

    ASSERT_TRUE(showAndWait(window));
    // Gives the window manager time to rewrite the state after mapping; checked at once, the
    // values could still be those from before the showing.
    settle(200);
    // Written by the toolkit and kept by the window manager, ours and the toolkit's alike.
    EXPECT_TRUE(hasState(id(window), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(hasState(id(window), "_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_TRUE(hasState(id(window), "_NET_WM_STATE_ABOVE"));
}

TEST_F(WindowHintsTest, AToolWindowLosesItsOwnerAndKeepsItsPlace)
{
    QWindow owner;
    owner.setGeometry(100, 100, 300, 200);
    ASSERT_TRUE(showAndWait(owner));
    QWindow tool;
    tool.setFlags(Qt::Tool);
    tool.setTransientParent(&owner);
    tool.setGeometry(150, 150, 120, 60);
    ASSERT_TRUE(showAndWait(tool));
    // Without an owner to begin with, the wait for an empty property below would pass without
    // dropGroupOwner() doing anything.
    ASSERT_FALSE(values(id(tool), "WM_TRANSIENT_FOR").empty()) << "the toolkit set no owner to drop";

    hints->dropGroupOwner(tool.winId());
    EXPECT_TRUE(waitFor([&] { return values(id(tool), "WM_TRANSIENT_FOR").empty(); }, 2000));
    EXPECT_TRUE(viewable(id(tool)));
}

TEST_F(WindowHintsTest, ACompositorIsSeenExactlyWhileItsSelectionHasAnOwner)
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name means the DISPLAY variable, and 0 means it could not be parsed. For ":0.1" the
    // screen is 1 and the selection below is "_NET_WM_CM_S1". The host string is allocated for the
    // caller, hence the free.
    ASSERT_NE(xcb_parse_display(nullptr, &host, &display, &screen), 0);
    std::free(host);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    // A real compositor cannot be made to leave, so only the positive answer is checked then.
    if (own.selectionOwner(name.c_str()) != XCB_NONE) {
        EXPECT_TRUE(hints->compositorRunning());
        return;
    }
    // No compositor here: a window of the test's own plays one.
    EXPECT_FALSE(hints->compositorRunning());
    const xcb_window_t stand = xcb_generate_id(c);
    // Never mapped and unable to show anything: it only has to exist, because a selection needs a
    // window as its owner.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, stand, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, stand, atom(name.c_str()), XCB_CURRENT_TIME);
    // hints was created without c and so asks on another connection. Without the sync its question
    // could reach the server before the new owner does; the same holds after the window is
    // destroyed.
    own.sync();
    EXPECT_TRUE(hints->compositorRunning());
    xcb_destroy_window(c, stand);   // the selection goes with it
    own.sync();
    EXPECT_FALSE(hints->compositorRunning());
}

TEST_F(WindowHintsTest, FrameMarginsComeBeforeTheFirstShowingAndMatchTheFrame)
{
    if (!windowManagerRuns())
        GTEST_SKIP() << "needs a window manager";
    QWindow window;
    window.setTitle(QStringLiteral("framed"));
    window.setGeometry(200, 150, 300, 120);
    window.create();
    // Unmapped, the window has no extents unless the window manager was asked and answered.
    const std::optional<FrameMargins> before =
        hints->frameMargins(window.winId(), std::chrono::milliseconds(1000));
    // Stops here when no answer came within the second, as the comparison at the end needs this
    // value.
    ASSERT_TRUE(before.has_value()) << "the window manager gave no frame extents";

    ASSERT_TRUE(showAndWait(window));
    ASSERT_TRUE(waitFor([&] { return frameOf(id(window)) != id(window); })) << "never framed";
    // The frame may still be moved or resized just after it appears, and the margins and both
    // rectangles must describe the same state.
    settle(200);
    const std::optional<FrameMargins> shown =
        hints->frameMargins(window.winId(), std::chrono::milliseconds(1000));
    ASSERT_TRUE(shown.has_value());
    const QRect frame = geometry(frameOf(id(window)));
    const QRect client = geometry(id(window));
    // QRect::right() is left + width - 1, and the -1 cancels out between the two. A frame at x
    // 199, 302 wide, ends at 500; a client at x 200, 300 wide, ends at 499: left margin 1, right
    // margin 1.
    const FrameMargins measured{client.left() - frame.left(), client.top() - frame.top(),
                                frame.right() - client.right(), frame.bottom() - client.bottom()};
    EXPECT_EQ(shown, measured) << "left " << shown->left << " top " << shown->top << " right " << shown->right
                               << " bottom " << shown->bottom << "; measured left " << measured.left
                               << " top " << measured.top << " right " << measured.right << " bottom "
                               << measured.bottom;
    EXPECT_EQ(before, shown) << "the answer before the showing is the frame it got";
}

TEST_F(WindowHintsTest, AShownWindowLeavesTheStayOnTopBandAndStaysShown)
{
    if (!windowManagerRuns())
        GTEST_SKIP() << "needs a window manager";
    QWindow window;
    window.setFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    window.setGeometry(100, 100, 300, 200);
    ASSERT_TRUE(showAndWait(window));
    // The state has to be seen first; otherwise its absence below would prove nothing.
    ASSERT_TRUE(waitFor([&] { return hasState(id(window), "_NET_WM_STATE_ABOVE"); }));

    hints->leaveStayOnTopBand(window.winId());
    EXPECT_TRUE(waitFor([&] { return !hasState(id(window), "_NET_WM_STATE_ABOVE"); }, 2000));
    EXPECT_FALSE(hasState(id(window), "_NET_WM_STATE_STAYS_ON_TOP"));
    EXPECT_TRUE(viewable(id(window)));
}

TEST_F(WindowHintsTest, TheInputFocusGoesToTheWindowGivenIt)
{
    QWindow first;
    first.setGeometry(100, 100, 200, 100);
    QWindow second;
    second.setGeometry(400, 100, 200, 100);
    ASSERT_TRUE(showAndWait(first));
    ASSERT_TRUE(showAndWait(second));
    settle(300);   // the window manager's own focus changes for the new windows come first
    // Asks the server anew on each call, so waitFor sees the focus move.
    const auto focus = [&] {
        const auto r = xcbReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return r ? r->focus : XCB_NONE;
    };
    // Coming back to first means that the last two steps must really move the focus, whichever
    // window had it at the start.
    for (QWindow *w : {&first, &second, &first}) {
        hints->giveInputFocus(w->winId());
        EXPECT_TRUE(waitFor([&] { return focus() == id(*w); }, 2000))
            << "focus on " << focus() << ", given " << id(*w);
    }
}

}   // namespace

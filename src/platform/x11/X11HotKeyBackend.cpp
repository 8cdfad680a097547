#include "platform/x11/X11HotKeyBackend.h"

#include "platform/x11/KeyboardMapping.h"
#include "platform/x11/VirtualKeys.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>

#define XK_MISCELLANY
#define XK_XKB_KEYS
#include <X11/keysymdef.h>
#include <X11/extensions/XKB.h>

namespace {

constexpr std::uint16_t kShiftBit = 0x2000;
constexpr std::uint16_t kCtrlBit = 0x4000;
constexpr std::uint16_t kAltBit = 0x8000;
constexpr std::uint16_t kVirtualKeyBits = 0x1FFF;

// A repeat of a held key comes within the repeat interval; a press this long after the last
// one is a new press even if its release went astray (to a keyboard grab of a popup, say).
constexpr xcb_timestamp_t kRepeatWindowMs = 1000;

std::uint16_t altModifier(const KeyboardMapping &map)
{
    const std::uint16_t mask = map.modifierMaskOf(XK_Alt_L) | map.modifierMaskOf(XK_Alt_R);
    if (mask == 0 || (mask & XCB_MOD_MASK_1))
        return XCB_MOD_MASK_1;
    return std::uint16_t(mask & -mask);   // the lowest of them
}

// The modifier of the AltGr key (ISO_Level3_Shift, or Mode_switch on older maps); 0 if none.
std::uint16_t levelThreeModifier(const KeyboardMapping &map)
{
    const std::uint16_t mask = map.modifierMaskOf(XK_ISO_Level3_Shift) | map.modifierMaskOf(XK_Mode_switch);
    return std::uint16_t(mask & -mask);
}

}   // namespace

X11HotKeyBackend::X11HotKeyBackend()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    app_ = qGuiApp;
    connection_ = x11->connection();

    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it))
        roots_.push_back(it.data->root);

    static const char kXkb[] = "XKEYBOARD";
    const auto cookie = xcb_query_extension(connection_, std::strlen(kXkb), kXkb);
    if (const auto reply = xcbReply(xcb_query_extension_reply(connection_, cookie, nullptr));
        reply && reply->present)
        xkbEventBase_ = reply->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyBackend::~X11HotKeyBackend()
{
    if (!app_)
        return;   // the X connection went with the application
    QCoreApplication::instance()->removeNativeEventFilter(this);
    releaseGrabs();
}

bool X11HotKeyBackend::grab(std::uint16_t code)
{
    ++generation_;
    wanted_ = true;
    code_ = code;
    return grabCode();
}

void X11HotKeyBackend::ungrab()
{
    ++generation_;
    wanted_ = false;
    releaseGrabs();
}

X11HotKeyBackend::Plan X11HotKeyBackend::plan() const
{
    Plan result;
    const std::uint32_t keysym = keysymOfVirtualKey(code_ & kVirtualKeyBits);
    if (keysym == 0)
        return result;
    const KeyboardMapping map(connection_);
    result.keycode = map.keycodeOf(keysym);
    if (result.keycode == 0)
        return result;

    std::uint16_t modifiers = 0;
    if (code_ & kShiftBit)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (code_ & kCtrlBit)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (code_ & kAltBit)
        modifiers |= altModifier(map);
    result.modifierSets.push_back(modifiers);
    // On Windows AltGr is Ctrl+Alt, so AltGr+K and Ctrl+AltGr+K give Ctrl+Alt+K there; here
    // AltGr is a modifier of its own (ISO_Level3_Shift), which takes the place of Ctrl+Alt.
    const std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | altModifier(map);
    const std::uint16_t altGr = levelThreeModifier(map);
    if ((modifiers & ctrlAlt) == ctrlAlt && altGr != 0 && (altGr & (ctrlAlt | XCB_MOD_MASK_SHIFT)) == 0) {
        const auto others = std::uint16_t(modifiers & ~ctrlAlt);
        result.modifierSets.push_back(std::uint16_t(others | altGr));
        result.modifierSets.push_back(std::uint16_t(others | altGr | XCB_MOD_MASK_CONTROL));
    }
    std::uint16_t used = 0;
    for (std::uint16_t set : result.modifierSets)
        used |= set;
    const std::uint16_t numLock = map.modifierMaskOf(XK_Num_Lock) & ~used;
    result.lockBits = std::uint16_t(XCB_MOD_MASK_LOCK | numLock);

    // A grab matches its modifiers exactly, so each lock state needs a grab of its own.
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK) {
        variants.push_back(numLock);
        variants.push_back(numLock | XCB_MOD_MASK_LOCK);
    }
    for (xcb_window_t root : roots_)
        for (std::uint16_t set : result.modifierSets)
            for (std::uint16_t lock : variants)
                result.grabs.push_back({root, result.keycode, std::uint16_t(set | lock)});
    return result;
}

bool X11HotKeyBackend::grabCode()
{
    releaseGrabs();
    return app_ && take(plan());
}

bool X11HotKeyBackend::take(const Plan &plan)
{
    if (plan.grabs.empty())
        return false;
    // All requests first, then the answers: one round trip instead of one per grab.
    std::vector<xcb_void_cookie_t> cookies;
    for (const Grab &g : plan.grabs)
        cookies.push_back(xcb_grab_key_checked(connection_, 0, g.root, g.modifiers, g.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        if (xcbReply(xcb_request_check(connection_, cookies[i]))) {
            refused = true;   // BadAccess: another client holds this combination
        } else {
            grabs_.push_back(plan.grabs[i]);
        }
    }
    if (refused) {
        releaseGrabs();
        return false;
    }
    keycode_ = plan.keycode;
    modifierSets_ = plan.modifierSets;
    lockBits_ = plan.lockBits;
    held_ = false;
    return true;
}

void X11HotKeyBackend::releaseGrabs()
{
    held_ = false;
    if (grabs_.empty())
        return;
    for (const Grab &g : grabs_)
        xcb_ungrab_key(connection_, g.keycode, g.root, g.modifiers);
    grabs_.clear();
    xcb_flush(connection_);
}

bool X11HotKeyBackend::isRoot(xcb_window_t window) const
{
    for (xcb_window_t root : roots_)
        if (root == window)
            return true;
    return false;
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (grabs_.empty() && !wanted_)
        return false;
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7F;

    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (grabs_.empty() || key->detail != keycode_ || !isRoot(key->event))
            return false;
        if (type == XCB_KEY_PRESS) {
            keyPressed(key);
        } else {
            held_ = false;
            lastRelease_ = key->time;
        }
        return true;
    }
    if (type == XCB_MAPPING_NOTIFY) {
        if (reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER)
            keyboardChanged();
        return false;
    }
    // Qt takes the keyboard through XKB, whose clients get its notifications instead of the
    // core MappingNotify.
    if (xkbEventBase_ != 0 && type == xkbEventBase_ &&
        (event->pad0 == XkbMapNotify || event->pad0 == XkbNewKeyboardNotify)) {
        keyboardChanged();
    }
    return false;
}

void X11HotKeyBackend::keyPressed(const xcb_key_press_event_t *event)
{
    // A held key repeats: as presses alone when the client asked for detectable auto-repeat,
    // otherwise as release and press pairs with one time stamp.
    const bool repeat = (held_ && event->time - lastPress_ < kRepeatWindowMs) || event->time == lastRelease_;
    held_ = true;
    lastPress_ = event->time;
    if (repeat)
        return;
    const auto state = std::uint16_t(event->state & 0xFF & ~lockBits_);
    if (std::find(modifierSets_.begin(), modifierSets_.end(), state) == modifierSets_.end())
        return;
    // Posted, never run inside X event dispatch: the handler may open modal dialogs.
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        &calls_,
        [this, generation] {
            if (generation == generation_ && !grabs_.empty() && onPressed)
                onPressed();
        },
        Qt::QueuedConnection);
}

void X11HotKeyBackend::keyboardChanged()
{
    // A change comes as a burst of notifications; grab once after the burst.
    if (regrabQueued_)
        return;
    regrabQueued_ = true;
    QMetaObject::invokeMethod(
        &calls_,
        [this] {
            regrabQueued_ = false;
            // Only a combination in force follows the keyboard; a refused one stays refused, as reported.
            if (!wanted_ || grabs_.empty())
                return;
            // Most notifications change nothing for us (another keyboard became the source, say,
            // as with every first synthetic key press): then the grabs stay, since between a release
            // and a new grab a press would slip through.
            const Plan next = plan();
            if (next.grabs == grabs_ && next.lockBits == lockBits_)
                return;
            releaseGrabs();
            take(next);
        },
        Qt::QueuedConnection);
}

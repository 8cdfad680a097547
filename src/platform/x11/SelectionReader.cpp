#include "platform/x11/SelectionReader.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <vector>

namespace {

// The property we have the owners write into, on our own window.
constexpr const char *kPropertyName = "MIRVAKLON_CLIPBOARD";
// TARGETS lists a few dozen atoms; more than this is no owner we want to read.
constexpr std::uint32_t kMaxTargets = 1024;

int eventType(const xcb_generic_event_t *event)
{
    return event->response_type & 0x7f;
}

// The display Qt was started on (it may have been given -display), else $DISPLAY.
const char *displayName()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    return display ? XDisplayString(display) : nullptr;
}

}   // namespace

SelectionReader::SelectionReader(std::chrono::milliseconds timeout, std::uint64_t maxBytes) :
    timeout_(timeout), maxBytes_(maxBytes)
{}

SelectionReader::~SelectionReader()
{
    if (c_)
        xcb_disconnect(c_);
}

bool SelectionReader::connect()
{
    if (c_ && !xcb_connection_has_error(c_))
        return true;
    if (c_) {
        xcb_disconnect(c_);   // the server went away or dropped us; try afresh
        c_ = nullptr;
        window_ = XCB_NONE;
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(displayName(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return false;
    }
    root_ = screens.data->root;

    // All names asked at once: one round trip.
    const char *names[AtomCount] = {"CLIPBOARD", "TARGETS", "INCR", kPropertyName};
    xcb_intern_atom_cookie_t cookies[AtomCount + TextTarget::kNames.size()];
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    for (std::size_t i = 0; i < TextTarget::kNames.size(); ++i)
        cookies[AtomCount + i] =
            xcb_intern_atom(c, 0, std::uint16_t(std::strlen(TextTarget::kNames[i])), TextTarget::kNames[i]);
    bool all = true;
    for (std::size_t i = 0; i < std::size(cookies); ++i) {
        const auto reply = xcbReply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        all = all && atom != XCB_NONE;
        if (i < AtomCount)
            atoms_[i] = atom;
        else
            targetAtoms_[i - AtomCount] = atom;
    }
    if (!all) {
        xcb_disconnect(c);
        return false;
    }
    c_ = c;
    return true;
}

xcb_window_t SelectionReader::window()
{
    if (window_ != XCB_NONE)
        return window_;
    window_ = xcb_generate_id(c_);
    // Property changes tell us when the owner has written the next chunk of an INCR transfer.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window_;
}

// A transfer we leave unfinished: the window goes with it. Its properties (the owner's data, an
// INCR offer we never started) are deleted with it, an owner still writing chunks gets an error
// instead of waiting for us, and a late answer cannot land in the next read, which uses a new
// window.
void SelectionReader::abandonWindow()
{
    if (window_ == XCB_NONE)
        return;
    xcb_destroy_window(c_, window_);
    xcb_flush(c_);
    window_ = XCB_NONE;
}

void SelectionReader::dropQueuedEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(c_))
        std::free(event);
}

XcbReply<xcb_generic_event_t>
SelectionReader::waitForEvent(Clock::time_point deadline,
                              const std::function<bool(const xcb_generic_event_t *)> &wanted)
{
    xcb_flush(c_);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c_)) {
            auto owned = xcbReply(event);
            if (wanted(event))
                return owned;
        }
        if (xcb_connection_has_error(c_))
            return nullptr;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        if (poll(&fd, 1, int(std::min<long long>(left, 1000))) < 0 && errno != EINTR)
            return nullptr;
    }
}

XcbReply<xcb_get_property_reply_t> SelectionReader::lookAt(xcb_atom_t property)
{
    return xcbReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
}

XcbReply<xcb_get_property_reply_t> SelectionReader::take(xcb_atom_t property, std::uint32_t bytes)
{
    return xcbReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (bytes + 3) / 4),
        nullptr));
}

std::optional<SelectionReader::Property> SelectionReader::convert(xcb_atom_t target,
                                                                  Clock::time_point deadline)
{
    const xcb_window_t requestor = window();
    const xcb_atom_t property = atoms_[PropertyAtom];
    xcb_delete_property(c_, requestor, property);
    xcb_convert_selection(c_, requestor, atoms_[ClipboardAtom], target, property, XCB_CURRENT_TIME);
    const auto notify = waitForEvent(deadline, [&](const xcb_generic_event_t *event) {
        if (eventType(event) != XCB_SELECTION_NOTIFY)
            return false;
        const auto *n = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        return n->requestor == requestor && n->selection == atoms_[ClipboardAtom] && n->target == target;
    });
    if (!notify) {
        abandonWindow();   // an owner that may still answer, into a window that is gone
        return std::nullopt;
    }
    if (reinterpret_cast<const xcb_selection_notify_event_t *>(notify.get())->property == XCB_NONE)
        return std::nullopt;   // no owner, or it refused this target

    // Its type and size first, nothing of the data.
    const auto look = lookAt(property);
    if (!look || look->type == XCB_NONE)
        return std::nullopt;
    if (look->type == atoms_[IncrAtom]) {
        const auto hint = xcbReply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, requestor, property, atoms_[IncrAtom], 0, 1), nullptr));
        const std::uint32_t size =
            hint && xcb_get_property_value_length(hint.get()) >= 4
                ? *static_cast<const std::uint32_t *>(xcb_get_property_value(hint.get()))
                : 0;
        return readIncrementally(size, deadline);
    }
    if (!TransferLimit(maxBytes_).allows(look->bytes_after)) {
        // Dropped unread; deleting it frees the server's copy at once.
        xcb_delete_property(c_, requestor, property);
        xcb_flush(c_);
        return std::nullopt;
    }
    const auto whole = take(property, look->bytes_after);
    if (!whole)
        return std::nullopt;
    return Property{whole->type, QByteArray(static_cast<const char *>(xcb_get_property_value(whole.get())),
                                            xcb_get_property_value_length(whole.get()))};
}

// ICCCM's INCR protocol: deleting the INCR property asks for the first chunk; the owner writes
// each chunk into the property and waits until we delete it; a chunk of length zero ends it.
std::optional<SelectionReader::Property> SelectionReader::readIncrementally(std::uint32_t hint,
                                                                            Clock::time_point deadline)
{
    TransferLimit limit(maxBytes_);
    if (!limit.allows(hint)) {
        abandonWindow();   // never started: the owner sends nothing
        return std::nullopt;
    }
    const xcb_window_t requestor = window_;
    const xcb_atom_t property = atoms_[PropertyAtom];
    xcb_delete_property(c_, requestor, property);
    Property result;
    for (;;) {
        const auto written = waitForEvent(deadline, [&](const xcb_generic_event_t *event) {
            if (eventType(event) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *n = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            return n->window == requestor && n->atom == property && n->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!written) {
            abandonWindow();
            return std::nullopt;
        }
        const auto look = lookAt(property);
        if (!look) {
            abandonWindow();
            return std::nullopt;
        }
        if (look->bytes_after == 0) {
            xcb_delete_property(c_, requestor, property);
            xcb_flush(c_);
            return result;
        }
        if (!limit.takeChunk(look->bytes_after)) {
            abandonWindow();   // more than the limit after all: cut off, nothing of it used
            return std::nullopt;
        }
        const auto chunk = take(property, look->bytes_after);
        if (!chunk) {
            abandonWindow();
            return std::nullopt;
        }
        if (result.type == XCB_NONE)
            result.type = chunk->type;
        result.bytes.append(static_cast<const char *>(xcb_get_property_value(chunk.get())),
                            xcb_get_property_value_length(chunk.get()));
    }
}

std::optional<std::u16string> SelectionReader::clipboardText()
{
    if (!connect())
        return std::nullopt;
    dropQueuedEvents();   // anything late from an earlier read
    const Clock::time_point deadline = Clock::now() + timeout_;

    const std::optional<Property> targets = convert(atoms_[TargetsAtom], deadline);
    // Typed ATOM as a rule, TARGETS by some owners: the list is read whatever its type, as Qt does.
    if (!targets)
        return std::nullopt;
    std::vector<std::uint32_t> offered(std::min<std::size_t>(targets->bytes.size() / 4, kMaxTargets));
    std::memcpy(offered.data(), targets->bytes.constData(), offered.size() * 4);
    const std::optional<TextTarget::Kind> kind = TextTarget::choose(targetAtoms_, offered);
    if (!kind)
        return std::nullopt;

    const std::optional<Property> text = convert(targetAtoms_[std::size_t(*kind)], deadline);
    if (!text)
        return std::nullopt;
    return TextTarget::decode(*kind, text->bytes,
                              text->type == targetAtoms_[std::size_t(TextTarget::Kind::Utf8String)]);
}

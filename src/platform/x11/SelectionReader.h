#pragma once

#include "platform/x11/TextTarget.h"
#include "platform/x11/TransferLimit.h"
#include "platform/x11/XcbReply.h"

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <xcb/xcb.h>

// Reads the CLIPBOARD selection's text with conversions of our own, so that an offer larger than
// TransferLimit is dropped unread and an owner that does not answer costs at most the timeout.
//
// It uses an X connection and a window of its own rather than Qt's connection: Qt reads every
// event of its connection in its own reader and dispatches them later from the event loop, so a
// SelectionNotify or PropertyNotify for us would reach us only if we spun Qt's event loop while
// waiting (letting the program's other handlers run in the middle of a read) or filtered Qt's
// events. On our own connection nobody else reads the events: we wait on its socket with poll(),
// bounded by the deadline, and take exactly the events for our window.
class SelectionReader {
public:
    using Clock = std::chrono::steady_clock;

    explicit SelectionReader(std::chrono::milliseconds timeout = std::chrono::milliseconds(1500),
                             std::uint64_t maxBytes = TransferLimit::kMaxBytes);
    ~SelectionReader();
    SelectionReader(const SelectionReader &) = delete;
    SelectionReader &operator=(const SelectionReader &) = delete;

    // The text the CLIPBOARD's owner offers. Nothing when there is no owner, it offers no text,
    // the text is larger than the limit, or the owner did not finish within the timeout.
    std::optional<std::u16string> clipboardText();

private:
    enum AtomIndex { ClipboardAtom, TargetsAtom, IncrAtom, PropertyAtom, AtomCount };
    // A conversion's property as it arrived: its type and bytes; nothing when the owner refused,
    // gave too much or did not answer.
    struct Property {
        xcb_atom_t type = XCB_NONE;
        QByteArray bytes;
    };

    bool connect();
    xcb_window_t window();
    void abandonWindow();
    std::optional<Property> convert(xcb_atom_t target, Clock::time_point deadline);
    std::optional<Property> readIncrementally(std::uint32_t hint, Clock::time_point deadline);
    XcbReply<xcb_generic_event_t>
    waitForEvent(Clock::time_point deadline, const std::function<bool(const xcb_generic_event_t *)> &wanted);
    void dropQueuedEvents();
    // The property on our window: its type and size only (nothing of its data), or taken whole
    // (read and deleted).
    XcbReply<xcb_get_property_reply_t> lookAt(xcb_atom_t property);
    XcbReply<xcb_get_property_reply_t> take(xcb_atom_t property, std::uint32_t bytes);

    std::chrono::milliseconds timeout_;
    std::uint64_t maxBytes_;
    xcb_connection_t *c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t atoms_[AtomCount] = {};
    std::uint32_t targetAtoms_[TextTarget::kNames.size()] = {};
};

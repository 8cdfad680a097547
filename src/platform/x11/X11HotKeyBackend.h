#pragma once

#include "platform/HotKey.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <vector>
#include <xcb/xcb.h>

// The hot key as passive grabs of one key with its modifiers on every root window, the key
// presses read from Qt's X connection through a native event filter. See README.md.
class X11HotKeyBackend : public HotKeyBackend, private QAbstractNativeEventFilter {
public:
    // Uses the X connection of the running QGuiApplication; without one every grab fails.
    X11HotKeyBackend();
    ~X11HotKeyBackend() override;

    bool grab(std::uint16_t code) override;
    void ungrab() override;

private:
    struct Grab {
        xcb_window_t root;
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
        bool operator==(const Grab &) const = default;
    };
    // What the code needs under the current keyboard mapping; no grabs when it names no key.
    struct Plan {
        xcb_keycode_t keycode = 0;
        // Each modifier state that counts as the combination: Ctrl+Alt may also be typed with AltGr.
        std::vector<std::uint16_t> modifierSets;
        std::uint16_t lockBits = 0;
        std::vector<Grab> grabs;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool grabCode();
    Plan plan() const;
    bool take(const Plan &plan);   // all of it or nothing
    void releaseGrabs();
    bool isRoot(xcb_window_t window) const;
    void keyPressed(const xcb_key_press_event_t *event);
    void keyboardChanged();

    QPointer<QObject> app_;
    xcb_connection_t *connection_ = nullptr;
    std::vector<xcb_window_t> roots_;
    std::uint8_t xkbEventBase_ = 0;   // XKEYBOARD's event code, 0 without the extension

    bool wanted_ = false;   // between grab() and ungrab()
    unsigned generation_ = 0;   // changes with every grab() and ungrab()
    std::uint16_t code_ = 0;
    std::vector<Grab> grabs_;
    xcb_keycode_t keycode_ = 0;
    std::vector<std::uint16_t> modifierSets_;   // Shift, Control, Alt or AltGr as the server has them
    std::uint16_t lockBits_ = 0;   // Caps Lock and Num Lock, which do not change the combination

    bool held_ = false;
    xcb_timestamp_t lastPress_ = 0;
    xcb_timestamp_t lastRelease_ = 0;
    bool regrabQueued_ = false;

    QObject calls_;   // receiver of deferred calls; they die with it
};

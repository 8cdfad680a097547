#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// What a window system offers for one system-wide key combination.
class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // Reserves code (bits 0-12 virtual key, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) for this program;
    // false when the system refuses (another program holds it, or the key is unknown).
    virtual bool grab(std::uint16_t code) = 0;
    virtual void ungrab() = 0;
    // Called for each press of the grabbed combination.
    std::function<void()> onPressed;
    // For a system that answers a grab later: its answer once it comes (false: it refused after
    // grab() returned true, the user declined, say).
    std::function<void(bool)> onGrantChanged;
};

// The application hot key: set combination, activate, deactivate.
// A refused registration leaves the hot key without effect and is not reported.
class HotKey {
public:
    explicit HotKey(std::unique_ptr<HotKeyBackend> backend);
    ~HotKey();

    std::uint16_t code() const { return code_; }
    // Same code: nothing. Active: deactivate, store, activate with the new code. Inactive: store.
    void setCode(std::uint16_t code);
    void activate();   // no-op when active
    void deactivate();   // no-op when inactive
    bool active() const { return active_; }
    bool granted() const { return granted_; }   // whether the system accepted the active combination

    std::function<void()> onHotKey;

private:
    std::unique_ptr<HotKeyBackend> backend_;
    std::uint16_t code_ = 49231;
    bool active_ = false;
    bool granted_ = false;
};

std::unique_ptr<HotKeyBackend> createHotKeyBackend();

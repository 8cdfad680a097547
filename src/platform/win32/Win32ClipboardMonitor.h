#pragma once

#include "platform/ClipboardMonitor.h"
#include "platform/win32/MessageWindow.h"

// The clipboard through user32: a format listener on a message-only window tells of each change.
// See README.md.
class Win32ClipboardMonitor : public ClipboardMonitor {
public:
    Win32ClipboardMonitor();
    ~Win32ClipboardMonitor() override;

    void enable() override;
    void disable() override;
    bool enabled() const override { return enabled_; }

    bool hasText() const override;
    std::u16string text() const override;
    void empty() override;

private:
    void open() const;

    MessageWindow window_;
    bool enabled_ = false;
};

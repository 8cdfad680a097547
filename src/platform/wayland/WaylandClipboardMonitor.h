#pragma once

#include "platform/ClipboardMonitor.h"
#include "platform/wayland/DataControlDevice.h"

#include <QObject>
#include <chrono>
#include <memory>

// The clipboard of a Wayland session whose compositor offers the data-control protocol (wlroots
// compositors, KWin): watched and read on a Wayland connection of our own, since such
// compositors do not tell X11 clients (us, on XWayland) of a Wayland program's copy. See README.md.
class WaylandClipboardMonitor : public ClipboardMonitor {
public:
    // Null when there is no such compositor: the X11 monitor serves then.
    static std::unique_ptr<WaylandClipboardMonitor> connect();
    ~WaylandClipboardMonitor() override;

    void enable() override;
    void disable() override;
    bool enabled() const override { return enabled_; }

    bool hasText() const override;
    std::optional<std::u16string> offeredText() const override;
    std::u16string text() const override;
    void empty() override;

private:
    explicit WaylandClipboardMonitor(std::unique_ptr<DataControlDevice> device);
    void changed();
    std::optional<std::u16string> readOffer() const;

    std::unique_ptr<DataControlDevice> device_;
    bool enabled_ = false;
    QObject calls_;   // receiver of deferred calls; they die with it
};

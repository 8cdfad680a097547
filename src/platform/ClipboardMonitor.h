#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The clipboard and its change notification. Plain C++ so that a Win32 backend needs no Qt.
class ClipboardMonitor {
public:
    virtual ~ClipboardMonitor() = default;

    // Joins / leaves the change notification; each is a no-op when already in that state.
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool enabled() const = 0;

    // Whether the clipboard offers text, and that text (empty when none).
    virtual bool hasText() const = 0;
    virtual std::u16string text() const = 0;
    // The text when the clipboard offers text, else nothing: what a change handler reads. A
    // backend may answer both questions from one look at the clipboard.
    virtual std::optional<std::u16string> offeredText() const
    {
        if (!hasText())
            return std::nullopt;
        return text();
    }
    // Empties the clipboard. When the clipboard cannot be opened, this and text() throw an
    // exception whose what() is "Cannot open clipboard: <reason>" in UTF-8 (AppError on X11,
    // PlatformError on Win32; the handler guard shows either as it stands).
    virtual void empty() = 0;

    // Called once for every change of the clipboard while enabled.
    std::function<void()> onChange;
};

std::unique_ptr<ClipboardMonitor> createClipboardMonitor();

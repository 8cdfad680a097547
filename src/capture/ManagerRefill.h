#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// A clipboard manager (KDE's Klipper with "Prevent empty clipboard", and the like) takes the
// clipboard back with its last text as soon as the clipboard is emptied. The start empties the
// clipboard so that text copied before the start is never resolved; the manager's refill would
// bring exactly that text back as a change. This tells such a refill apart: a change offering the
// text from before the emptying, within two seconds of it, is the manager's. Any other text, and
// the same text copied again later, is the user's.
class ManagerRefill {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow{2000};

    explicit ManagerRefill(std::function<Clock::time_point()> now = Clock::now);

    // The clipboard was emptied just now; before it offered this text (nothing: no text).
    void emptied(std::optional<std::u16string> before);

    // Whether a change offering this text (nothing: no text) is the manager putting back the
    // text from before the emptying.
    bool isRefill(const std::optional<std::u16string> &offered) const;

private:
    std::function<Clock::time_point()> now_;
    std::optional<std::u16string> before_;
    Clock::time_point emptiedAt_{};
};

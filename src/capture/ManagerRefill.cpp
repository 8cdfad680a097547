/*
 * Remembers the text held before an emptying and when it happened, then compares later changes
 * with both.
 */
#include "capture/ManagerRefill.h"

#include <utility>

ManagerRefill::ManagerRefill(std::function<Clock::time_point()> now) : now_(std::move(now))
{}

void ManagerRefill::emptied(std::optional<std::u16string> before)
{
    before_ = std::move(before);
    emptiedAt_ = now_();
}

bool ManagerRefill::isRefill(const std::optional<std::u16string> &offered) const
{
    if (!before_ || !offered || *offered != *before_)
        return false;
    // A change exactly 2000 ms after the emptying still counts.
    return now_() - emptiedAt_ <= kWindow;
}

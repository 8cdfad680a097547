#pragma once

#include <chrono>

// One time budget for a whole read. libatspi's timeout is global and, for a program that has just
// appeared, stretched by a start-up grace of 15 s; before every call the timeout is set to what
// remains, with the grace off, so that a hung program costs at most the budget.
class CallBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit CallBudget(std::chrono::milliseconds budget);

    // Sets libatspi's timeout to the remaining time; false (and nothing set) when none remains.
    bool arm() const;
    bool expired() const { return Clock::now() >= deadline_; }
    std::chrono::milliseconds remaining() const;

private:
    Clock::time_point deadline_;
};

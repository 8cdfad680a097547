#pragma once

#include <atspi/atspi.h>
#include <chrono>

// One time budget for a whole read. libatspi's timeout is global and, for a program that has just
// appeared, stretched by a start-up grace of 15 s; before every call the timeout is set to what
// remains, with the grace off, so that a hung program costs at most the budget.
//
// On a program's own (peer-to-peer) connection libatspi waits in slices of its timeout and stops
// only once more than the timeout has passed, which is often after the second slice: such calls
// get half of what remains. A timeout there comes back as an empty answer without an error, so a
// call counts as unanswered when it took its whole timeout.
class CallBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit CallBudget(std::chrono::milliseconds budget);

    // Sets libatspi's timeout for one call to target (null: the registry or the bus daemon);
    // false, and nothing set, when no time remains.
    bool arm(AtspiAccessible *target = nullptr);
    // Whether the last armed call used up its timeout: the program did not answer.
    bool lastCallTimedOut() const;
    bool expired() const { return Clock::now() >= deadline_; }
    std::chrono::milliseconds remaining() const;

private:
    Clock::time_point deadline_;
    Clock::time_point callStart_;
    std::chrono::milliseconds callTimeout_{0};
};

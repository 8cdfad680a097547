#pragma once

#include <functional>

// Waiting in tests whose program under test lives in the test's own process: every wait keeps
// its events flowing.

// Processes events until the condition holds; false after ms milliseconds.
bool waitFor(const std::function<bool()> &condition, int ms = 5000);
// Processes events for ms milliseconds: time for something that must not happen.
void settle(int ms);

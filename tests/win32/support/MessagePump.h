#pragma once

#include <chrono>
#include <functional>

// Runs this thread's messages, as the program's event loop would, until done() holds or the time
// is up; returns done().
bool pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);
// Runs this thread's messages for a while (to see that nothing more arrives).
void pumpFor(std::chrono::milliseconds duration);

#include "platform/atspi/CallBudget.h"

#include <atspi/atspi.h>

CallBudget::CallBudget(std::chrono::milliseconds budget)
    : deadline_(Clock::now() + budget)
{
}

std::chrono::milliseconds CallBudget::remaining() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

bool CallBudget::arm() const
{
    const auto left = remaining().count();
    if (left <= 0)
        return false;
    atspi_set_timeout(static_cast<gint>(left), 0);
    return true;
}

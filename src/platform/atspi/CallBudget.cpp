#include "platform/atspi/CallBudget.h"

#include <algorithm>

namespace {

bool ownConnection(AtspiAccessible *target)
{
    if (!target)
        return false;
    const AtspiApplication *app = ATSPI_OBJECT(target)->app;
    return app && app->bus && app->bus != atspi_get_a11y_bus();
}

}   // namespace

CallBudget::CallBudget(std::chrono::milliseconds budget) : deadline_(Clock::now() + budget)
{}

std::chrono::milliseconds CallBudget::remaining() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

bool CallBudget::arm(AtspiAccessible *target)
{
    auto timeout = remaining();
    if (timeout.count() <= 0)
        return false;
    if (ownConnection(target))
        timeout = std::max(timeout / 2, std::chrono::milliseconds(1));
    callStart_ = Clock::now();
    callTimeout_ = timeout;
    atspi_set_timeout(static_cast<gint>(timeout.count()), 0);
    return true;
}

bool CallBudget::lastCallTimedOut() const
{
    return callTimeout_.count() > 0 && Clock::now() - callStart_ >= callTimeout_;
}

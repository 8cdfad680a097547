#include "platform/atspi/AtspiFocusedTextReader.h"

#include "platform/atspi/CallBudget.h"
#include "platform/atspi/FieldReader.h"
#include "platform/atspi/FocusSearch.h"
#include "platform/atspi/OwnProcessText.h"

#include <QTimer>
#include <algorithm>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// How long a search waits for the next focus report: GTK gains its focus back a few tens of
// milliseconds after a key grab ends.
constexpr milliseconds kFocusWait{100};
constexpr milliseconds kWaitSlice{10};

// libatspi connects once per process and cannot try again after a failure (later calls would
// abort the program), so the outcome of the first attempt is kept.
bool accessibilityBus()
{
    static const bool available = atspi_init() == 0;
    return available;
}

}   // namespace

AtspiFocusedTextReader::AtspiFocusedTextReader()
{
    QTimer::singleShot(0, &anchor_, [this] { start(); });
}

void AtspiFocusedTextReader::start()
{
    if (started_)
        return;
    started_ = true;
    activeWindow_ = std::make_unique<ActiveWindow>();
    if (!accessibilityBus())
        return;
    memory_ = std::make_unique<FocusMemory>();
    activations_ = std::make_unique<WindowActivations>();
    pump_ = std::make_unique<EventPump>();
}

bool AtspiFocusedTextReader::busAvailable()
{
    start();
    return memory_ != nullptr;
}

bool AtspiFocusedTextReader::qtRunsGlib()
{
    start();
    return pump_ && pump_->qtRunsGlib();
}

AtspiFocusedTextReader::~AtspiFocusedTextReader() = default;

FocusedText AtspiFocusedTextReader::read(milliseconds budget)
{
    CallBudget calls(budget);
    start();
    const unsigned pid = frontProcess(calls);
    if (pid == 0)
        return {};
    if (pid == static_cast<unsigned>(getpid()))
        return OwnProcessText::read();
    if (!memory_)
        return {};
    pump_->drain();
    return readOther(pid, calls);
}

// The window manager's active window only when the bus names no window: on Wayland it is 0 or a
// stale X11 window while a Wayland window is in front.
unsigned AtspiFocusedTextReader::frontProcess(CallBudget &budget)
{
    if (activations_) {
        pump_->drain();   // the reports of the last moments, and of programs that left the bus
        // Held: a report delivered inside the call below may let go of it.
        GRef<AtspiAccessible> window;
        if (AtspiAccessible *front = activations_->front())
            window.reset(ATSPI_ACCESSIBLE(g_object_ref(front)));
        // The bus daemon is asked once per program (0 when it has just left).
        if (window && budget.arm())
            if (const unsigned pid = pids_.of(window.get()))
                return pid;
    }
    return activeWindow_->processId();
}

bool AtspiFocusedTextReader::remembered(unsigned pid)
{
    return memory_->last() && pids_.of(memory_->last()) == pid;
}

FocusedText AtspiFocusedTextReader::readOther(unsigned pid, CallBudget &budget)
{
    if (remembered(pid)) {
        if (auto field = FieldReader::read(memory_->last(), budget))
            return *field;
        // A field that is gone answers with an error at once; a program that does not answer in
        // time gives nothing.
        if (budget.expired() || budget.lastCallTimedOut())
            return {};
    }

    FocusSearch search(pids_, budget);
    bool applicationFound = false;
    GRef<AtspiAccessible> found = search.focusedObject(pid, applicationFound);
    const auto waitEnd = CallBudget::Clock::now() + kFocusWait;
    while (!found && applicationFound && !budget.expired() && !budget.lastCallTimedOut() &&
           CallBudget::Clock::now() < waitEnd) {
        const unsigned reportsBefore = memory_->reports();
        pump_->waitForTraffic(std::min(kWaitSlice, budget.remaining()));
        found = search.focusedObject(pid, applicationFound);   // its calls also deliver queued reports
        if (!found && memory_->reports() != reportsBefore && remembered(pid))
            found.reset(ATSPI_ACCESSIBLE(g_object_ref(memory_->last())));
    }
    if (!found)
        return {};
    memory_->remember(found.get());
    if (auto field = FieldReader::read(found.get(), budget))
        return *field;
    return {};
}

std::unique_ptr<FocusedTextReader> createFocusedTextReader()
{
    return std::make_unique<AtspiFocusedTextReader>();
}

#include "ExitWrites.h"

#include <cstdlib>
#include <mutex>
#include <pthread.h>

namespace {

struct Armed {
    std::function<void()> write;
    pthread_t thread{};
    bool armed = false;
};

// Never destroyed: it must outlive every exit handler.
Armed &state()
{
    static Armed *armed = new Armed;
    return *armed;
}

}   // namespace

ExitWrites::ExitWrites(std::function<void()> write)
{
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&ExitWrites::atExit); });
    Armed &s = state();
    s.write = std::move(write);
    s.thread = pthread_self();
    s.armed = true;
}

ExitWrites::~ExitWrites()
{
    disarm();
}

void ExitWrites::disarm()
{
    Armed &s = state();
    s.armed = false;
    s.write = nullptr;
}

void ExitWrites::atExit()
{
    Armed &s = state();
    if (!s.armed || !pthread_equal(s.thread, pthread_self()))
        return;
    s.armed = false;   // once, even if the write itself ends in exit()
    if (s.write)
        s.write();
}

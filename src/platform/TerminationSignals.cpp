#include "TerminationSignals.h"

#include "PlatformError.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's writing end for the handler; -1 while no instance lives.
volatile std::sig_atomic_t handlerFd = -1;

extern "C" void onTerminationSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // The pipe does not block: a full one already holds a signal the loop will see.
    [[maybe_unused]] const ssize_t written = ::write(handlerFd, &number, 1);
    errno = saved;
}

void setAction(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: the other threads' reads and waits go on undisturbed.
    action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

}   // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal))
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw PlatformError("pipe2 failed");
    readFd_ = fds[0];
    writeFd_ = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readPending(); });
    handlerFd = writeFd_;
    setAction(onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    setAction(SIG_DFL);
    handlerFd = -1;
    notifier_.reset();
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminationSignals::readPending()
{
    unsigned char numbers[16];
    for (;;) {
        const ssize_t n = ::read(readFd_, numbers, sizeof numbers);
        if (n > 0) {
            // The callback may run a nested loop in which this notifier fires again: every
            // number read is delivered, none twice.
            for (ssize_t i = 0; i < n; ++i)
                if (onSignal_)
                    onSignal_(numbers[i]);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

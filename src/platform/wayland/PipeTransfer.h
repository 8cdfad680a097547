#pragma once

#include "platform/x11/TransferLimit.h"

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <optional>

// The read end of a pipe another program writes an offer into, read to its end. Nothing
// announces a Wayland offer's size: the data is read as it comes and the transfer is given up
// (the pipe closed, the writer gets EPIPE) as soon as it passes TransferLimit, or when the
// deadline passes before the writer closes its end.
class PipeTransfer {
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { Complete, TooLarge, TimedOut, Failed };

    PipeTransfer(Clock::time_point deadline, std::uint64_t maxBytes = TransferLimit::kMaxBytes) :
        deadline_(deadline), maxBytes_(maxBytes)
    {}

    // Reads fd to its end and closes it, whatever the outcome. The bytes when Complete.
    std::optional<QByteArray> readAll(int fd);
    Outcome outcome() const { return outcome_; }

private:
    Outcome transfer(int fd, QByteArray &bytes);

    Clock::time_point deadline_;
    std::uint64_t maxBytes_;
    Outcome outcome_ = Outcome::Failed;
};

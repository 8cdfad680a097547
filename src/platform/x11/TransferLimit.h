#pragma once

#include <cstdint>

// How much of a selection's text we take. An owner may offer any amount (a log file, a whole
// database dump); the program only ever wants a number out of it, and reading tens of megabytes
// on the interface thread would freeze the tray. The decision is made from what the owner
// announces before any of the data is read: the property's size, or for an incremental (INCR)
// transfer its lower-bound hint, and then each chunk's size as it comes.
class TransferLimit {
public:
    static constexpr std::uint64_t kMaxBytes = 1024 * 1024;

    explicit TransferLimit(std::uint64_t maxBytes = kMaxBytes) : max_(maxBytes) {}

    // A property of the given size (or an INCR offer with this hint): whether it may be read.
    bool allows(std::uint64_t size) const { return size <= max_; }

    // The next chunk of an incremental transfer: whether it may be read. False once the total
    // would pass the limit; the transfer is then given up and nothing of it is used.
    bool takeChunk(std::uint64_t size);
    std::uint64_t total() const { return total_; }

private:
    std::uint64_t max_;
    std::uint64_t total_ = 0;
};

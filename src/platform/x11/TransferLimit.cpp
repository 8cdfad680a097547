/*
 * Counts accepted chunks against the limit.
 */
#include "platform/x11/TransferLimit.h"

bool TransferLimit::takeChunk(std::uint64_t size)
{
    // Testing size first keeps max_ - size from wrapping.
    if (size > max_ || total_ > max_ - size)
        return false;
    total_ += size;
    return true;
}

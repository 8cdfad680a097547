/*
 * Zeroes the soft and the hard limit, so an unprivileged process cannot raise it again.
 */
#include "platform/CoreDumps.h"

#include <sys/resource.h>

bool disableCoreDumps()
{
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_CORE, &none) == 0;
}

#include "platform/AllocatorSettings.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

bool tuneAllocator()
{
#ifdef __GLIBC__
    // Blocks from this size up get pages of their own, which go back to the system when freed.
    // glibc raises that limit to the size of every such block freed, up to 32 MiB: after the
    // first page image (some 3 MB) the next ones come from a heap instead. The page renderer's
    // thread has a heap of its own, whose free top glibc keeps (malloc_trim() does not shrink
    // it), so the 3 MB stayed resident for the life of the program after the preview had let the
    // image go: seen as 55.8 or 58.8 MB with a preview open, depending on which image came first.
    // A fixed limit (glibc's starting value) keeps every large block, and the database client's
    // packet buffers too, returned at once.
    const bool threshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    // A heap per thread (up to eight per core) saves lock waits for programs whose threads all
    // allocate at once. Here the interface thread does nearly everything, and the database and
    // page-rendering threads work one piece at a time; each heap of its own keeps some free
    // pages resident.
    const bool arenas = mallopt(M_ARENA_MAX, 2) == 1;
    return threshold && arenas;
#else
    return false;
#endif
}

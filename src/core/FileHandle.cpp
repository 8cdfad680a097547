/*
 * Closes the descriptor with its handle; descriptor 0 counts as open.
 */
#include "FileHandle.h"

#include <unistd.h>

FileHandle::~FileHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

#pragma once

// Settings of the C library's allocator for this program, made before the first thread starts.
// True when the allocator took them (always false where it is not glibc's).
bool tuneAllocator();

#include "platform/FreedMemory.h"

#include <malloc.h>

void KeepFreedMemory()
{
    // The largest the allocator takes for blocks from the heap; a board's
    // arrays stay below it up to millions of objects.
    constexpr int MapAbove = 32 * 1024 * 1024;
    constexpr int TrimAbove = 128 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, MapAbove);
    mallopt(M_TRIM_THRESHOLD, TrimAbove);
}

void GiveBackFreedMemory()
{
    malloc_trim(0);
}

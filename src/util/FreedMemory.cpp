/*
 * Tunes glibc's malloc to hand freed memory back to the system; with any other C library both
 * functions do nothing.
 */
#include "util/FreedMemory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void setUpHeapForLargeLists()
{
#if defined(__GLIBC__)
    constexpr int megabyte = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, megabyte);
    mallopt(M_TRIM_THRESHOLD, megabyte);
    mallopt(M_MXFAST, 0);
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

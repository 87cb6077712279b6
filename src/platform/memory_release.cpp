#include "platform/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bruneld {

void keepFreedBlocksReturnable()
{
#if defined(__GLIBC__)
    // Setting either one stops glibc moving both.
    mallopt(M_MMAP_THRESHOLD, int(kReturnedBlockBytes));
    mallopt(M_TRIM_THRESHOLD, int(kReturnedBlockBytes));
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace bruneld

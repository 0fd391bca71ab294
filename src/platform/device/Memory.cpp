#include "platform/device/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sky {

void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  // glibc raises its threshold for mapping a block on its own after a large block is freed, and
  // from then on keeps such blocks in its heaps (one per worker thread); a fixed threshold keeps
  // every block of 128 KiB or more a mapping of its own, unmapped when freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace sky

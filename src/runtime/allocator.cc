#include "runtime/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelto::runtime {

void tune_allocator() {
#if defined(__GLIBC__)
  // A heap's free top is given back only beyond this much.
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  // Blocks up to this size (a large reply, a result page) come from the heap,
  // not from a mapping of their own.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}

}  // namespace pelto::runtime

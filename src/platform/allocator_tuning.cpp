#include "platform/allocator_tuning.h"

#include <malloc.h>

namespace brambling {

void KeepLargeBuffersForReuse() {
  // Blocks below 3 MiB come from the allocator's own memory, which keeps up
  // to 6 MiB free at its top before it gives any back.
  mallopt(M_MMAP_THRESHOLD, 3 << 20);
  mallopt(M_TRIM_THRESHOLD, 6 << 20);
}

}  // namespace brambling

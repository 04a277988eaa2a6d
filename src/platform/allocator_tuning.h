// A command is one short run that frees and makes again buffers of a few
// megabytes (pictures, pages) on every worker.
#pragma once

namespace brambling {

// Has the C library's allocator keep such buffers for reuse instead of
// handing each back to the system and mapping it anew: every unmapping
// interrupts all the workers, and every new mapping is page faults again.
// (The allocator's default comes to the same only once a block of that size
// has been freed.) Call at the start of main.
void KeepLargeBuffersForReuse();

}  // namespace brambling

// Memory for the few structures of megabytes that a command fills at once
// (the 3 MB project, read from its file in one go): whole pages from the
// system, asked for as huge pages where the system gives them, so that
// filling one takes a page fault for 2 MiB instead of 512.
#pragma once

#include <cstddef>

namespace brambling {

// size bytes, zero, aligned to 2 MiB; throws std::bad_alloc.
void* AllocateLargeBlock(std::size_t size);
// A block of AllocateLargeBlock(size).
void FreeLargeBlock(void* block, std::size_t size) noexcept;

}  // namespace brambling

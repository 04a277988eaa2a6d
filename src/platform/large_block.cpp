#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace brambling {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLargeBlock(std::size_t size) {
  const std::size_t length = Rounded(size == 0 ? 1 : size);
  // One huge page more than needed, so that an aligned block lies inside;
  // the rest goes back at once.
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, length, MADV_HUGEPAGE);  // a hint: without huge pages the block is the same
  return block;
}

void FreeLargeBlock(void* block, std::size_t size) noexcept {
  if (block != nullptr) ::munmap(block, Rounded(size == 0 ? 1 : size));
}

}  // namespace brambling

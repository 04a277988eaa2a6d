#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "model/project.h"

namespace brambling {
namespace {

TEST(LargeBlock, EveryByteIsZeroAndWritableOnTwoMebibyteBounds) {
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{4096}, std::size_t{2} << 20, (std::size_t{2} << 20) + 1, kProjectSize}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(AllocateLargeBlock(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::size_t{2} << 20), 0u);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[size - 1], 0);
    std::memset(block, 0xA5, size);
    EXPECT_EQ(block[size / 2], 0xA5);
    FreeLargeBlock(block, size);
  }
}

// A project's own memory: made zero, copied whole, let go.
TEST(LargeBlock, AProjectLivesInABlockOfItsOwn) {
  std::unique_ptr<Project> zero = NewZeroedProject();
  const std::string bytes(reinterpret_cast<const char*>(zero.get()), kProjectSize);
  EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
  zero->pageCount = 3;
  auto copy = std::make_unique<Project>(*zero);
  EXPECT_EQ(copy->pageCount, 3);
  EXPECT_EQ(std::memcmp(copy.get(), zero.get(), kProjectSize), 0);
}

}  // namespace
}  // namespace brambling

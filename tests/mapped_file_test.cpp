#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace brambling {
namespace {

constexpr std::size_t kStep = MappedFile::kReleaseStep;

uint8_t PatternByte(std::size_t at) { return static_cast<uint8_t>((at * 2654435761u) >> 13); }

std::string WritePattern(const test::TempFolder& folder, std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
  const std::string path = folder / "stream.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
  return path;
}

bool HoldsThePattern(const MappedFile& file) {
  const auto bytes = file.bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != PatternByte(i)) return false;
  return true;
}

TEST(MappedFile, ReadingStartToEndHoldsABoundedWindowBehindIt) {
  test::TempFolder folder;
  const std::size_t size = 5 * kStep + 12345;  // not a whole number of pages
  std::string error;
  std::optional<MappedFile> file = MappedFile::Open(WritePattern(folder, size), error);
  ASSERT_TRUE(file) << error;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t released = 0;
  for (std::size_t at = 0; at <= size; at += 64 * 1024 + 7) {
    ASSERT_EQ(file->bytes()[std::min(at, size - 1)], PatternByte(std::min(at, size - 1)));
    file->ReleaseBefore(at);
    EXPECT_EQ(file->releasedBytes() % page, 0u);
    EXPECT_GE(file->releasedBytes(), released);  // only forward
    if (file->releasedBytes() > 0) {
      EXPECT_LE(file->releasedBytes() + kStep, at) << at;
    }
    EXPECT_LT(at - file->releasedBytes(), 2 * kStep) << at;  // what stays mapped behind the reading
    released = file->releasedBytes();
  }
  EXPECT_GT(released, size - 2 * kStep);
  file->ReleaseBefore(kStep);  // behind the last offset: nothing
  EXPECT_EQ(file->releasedBytes(), released);
  EXPECT_TRUE(HoldsThePattern(*file));  // released pages come back from the file
  file->ReleaseAll();
  EXPECT_EQ(file->releasedBytes(), 0u);
  EXPECT_TRUE(HoldsThePattern(*file));
  file->ReleaseBefore(size + 1);  // past the end: nothing
  EXPECT_EQ(file->releasedBytes(), 0u);
}

TEST(MappedFile, EmptyAndMovedFilesReleaseSafely) {
  test::TempFolder folder;
  std::string error;
  std::ofstream(folder / "empty.bin").close();
  std::optional<MappedFile> empty = MappedFile::Open(folder / "empty.bin", error);
  ASSERT_TRUE(empty) << error;
  empty->ReleaseBefore(0);
  empty->ReleaseAll();
  EXPECT_EQ(empty->releasedBytes(), 0u);

  std::optional<MappedFile> file = MappedFile::Open(WritePattern(folder, 3 * kStep), error);
  ASSERT_TRUE(file) << error;
  file->ReleaseBefore(3 * kStep);
  MappedFile moved = std::move(*file);
  EXPECT_EQ(moved.releasedBytes(), 2 * kStep);
  EXPECT_EQ(file->releasedBytes(), 0u);
  EXPECT_TRUE(HoldsThePattern(moved));
}

}  // namespace
}  // namespace brambling

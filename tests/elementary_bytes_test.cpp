// The bytes of a stream in pieces of a file, as the multiplexer reads them:
// copies across pieces with bits set over them, file offsets, and the
// start code search, the fast one against the plain one.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "mux/elementary_bytes.h"

namespace brambling {
namespace {

// A file of noise with start codes and runs of zeros, and a stream of
// pieces of it (in order, each after a gap like a packet header's).
struct Pieced {
  std::vector<uint8_t> file;
  std::shared_ptr<film::StreamPieces> pieces = std::make_shared<film::StreamPieces>();
  std::vector<uint8_t> stream;  // the pieces' bytes, gathered
};

Pieced MakePieced(uint32_t seed, std::size_t size) {
  std::mt19937 random(seed);
  Pieced made;
  made.file.resize(size);
  for (uint8_t& b : made.file) b = static_cast<uint8_t>(random() % 4 == 0 ? random() % 3 : random());
  for (std::size_t at = 0; at + 3 < size; at += 1 + random() % 300) {
    made.file[at] = made.file[at + 1] = 0;
    made.file[at + 2] = 1;
  }
  for (std::size_t at = random() % 7; at < size;) {
    const std::size_t length = std::min<std::size_t>(1 + random() % 40, size - at);
    made.pieces->pieces.push_back({static_cast<int64_t>(at), made.pieces->size});
    made.pieces->size += static_cast<int64_t>(length);
    made.stream.insert(made.stream.end(), made.file.begin() + static_cast<std::ptrdiff_t>(at),
                       made.file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length + random() % 5;
  }
  return made;
}

TEST(ElementaryBytes, TheFastStartCodeSearchFindsWhatThePlainOneFinds) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const Pieced made = MakePieced(seed, 3000 + seed * 97);
    const std::vector<uint8_t>& b = made.file;
    for (std::size_t from = 0; from < b.size(); from += 1 + seed % 13) {
      ASSERT_EQ(FindStartCodePrefix(b.data(), from, b.size()), FindStartCodePrefixPlain(b.data(), from, b.size()))
          << "seed " << seed << ", from " << from;
    }
    // Short ends: the search never reads past size.
    for (std::size_t size = 0; size < 40 && size <= b.size(); ++size)
      EXPECT_EQ(FindStartCodePrefix(b.data(), 0, size), FindStartCodePrefixPlain(b.data(), 0, size));
  }
}

TEST(ElementaryBytes, PiecesReadAsTheBytesTheyGatherStartCodesAcrossThemIncluded) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const Pieced made = MakePieced(seed, 5000);
    const ElementaryBytes bytes(made.file, made.pieces);
    ASSERT_EQ(bytes.size(), made.stream.size());
    const std::vector<uint8_t>& s = made.stream;
    for (std::size_t from = 0; from <= s.size(); ++from)
      ASSERT_EQ(bytes.NextStartCode(from), FindStartCodePrefixPlain(s.data(), from, s.size())) << "from " << from;
    std::vector<uint8_t> copy(s.size());
    bytes.Copy(0, s.size(), copy.data());
    EXPECT_EQ(copy, s);
    for (std::size_t at = 0; at < s.size(); at += 37) {
      uint8_t one = 0;
      bytes.Copy(at, 1, &one);
      EXPECT_EQ(one, made.file[bytes.FileOffset(at)]);
    }
  }
}

TEST(ElementaryBytes, SetBitsShowInEveryCopyThatHoldsTheirByte) {
  const Pieced made = MakePieced(7, 2000);
  ElementaryBytes bytes(made.file, made.pieces);
  bytes.SetBits({{10, 0x20}, {500, 0x81}, {made.stream.size() - 1, 0x01}});
  std::vector<uint8_t> expected = made.stream;
  expected[10] |= 0x20;
  expected[500] |= 0x81;
  expected.back() |= 0x01;
  for (std::size_t at = 0; at < expected.size(); at += 3) {
    std::vector<uint8_t> part(std::min<std::size_t>(64, expected.size() - at));
    bytes.Copy(at, part.size(), part.data());
    ASSERT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + static_cast<std::ptrdiff_t>(at))) << at;
  }
  uint8_t tail[8];
  EXPECT_EQ(bytes.CopyUpTo(expected.size() - 3, 8, tail), 3u);
  EXPECT_EQ(bytes.CopyUpTo(expected.size(), 8, tail), 0u);
}

}  // namespace
}  // namespace brambling

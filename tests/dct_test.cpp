#include "encode/dct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "encode/bit_writer.h"

namespace brambling {
namespace {

void ExpectSameTransform(const int16_t block[64], const std::string& what) {
  // Contiguous rows, and samples interleaved with others as the encoder
  // reads them from a frame (every third or sixth value, rows apart).
  int16_t reference[64], fast[64];
  ForwardDctReference(block, 8, 1, reference);
  ForwardDct(block, 8, 1, fast);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(fast[i], reference[i]) << what << ", contiguous, coefficient " << i;
  for (int step : {3, 6}) {
    const int rowStride = 8 * step + 5;
    std::vector<int16_t> interleaved(8 * rowStride, 77);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) interleaved[y * rowStride + x * step] = block[y * 8 + x];
    ForwardDct(interleaved.data(), rowStride, step, fast);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(fast[i], reference[i]) << what << ", step " << step << ", coefficient " << i;
  }
}

TEST(Dct, FastTransformMatchesReferenceOnRandomBlocks) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> sample(0, 255);
  for (int n = 0; n < 20000; ++n) {
    int16_t block[64];
    for (auto& s : block) s = static_cast<int16_t>(sample(random));
    ExpectSameTransform(block, "random block " + std::to_string(n));
  }
}

TEST(Dct, FastTransformMatchesReferenceOnExtremeBlocks) {
  std::vector<std::pair<std::string, std::function<int(int, int)>>> patterns = {
      {"black", [](int, int) { return 0; }},
      {"white", [](int, int) { return 255; }},
      {"checkerboard", [](int x, int y) { return (x + y) % 2 ? 255 : 0; }},
      {"inverse checkerboard", [](int x, int y) { return (x + y) % 2 ? 0 : 255; }},
      {"columns", [](int x, int) { return x % 2 ? 255 : 0; }},
      {"rows", [](int, int y) { return y % 2 ? 0 : 255; }},
      {"left half", [](int x, int) { return x < 4 ? 255 : 0; }},
      {"top half", [](int, int y) { return y < 4 ? 0 : 255; }},
      {"quadrant", [](int x, int y) { return (x < 4) == (y < 4) ? 255 : 0; }},
  };
  for (int i = 0; i < 64; ++i) {
    patterns.push_back({"white pixel " + std::to_string(i), [i](int x, int y) { return y * 8 + x == i ? 255 : 0; }});
    patterns.push_back({"black pixel " + std::to_string(i), [i](int x, int y) { return y * 8 + x == i ? 0 : 255; }});
  }
  // Every block of 0 and 255 whose rows repeat one 8-bit pattern, and its
  // transposition.
  for (int bits = 0; bits < 256; ++bits) {
    patterns.push_back({"row pattern " + std::to_string(bits),
                        [bits](int x, int y) { return ((bits >> x) & 1) ^ (y % 3 == 0) ? 255 : 0; }});
    patterns.push_back({"column pattern " + std::to_string(bits),
                        [bits](int x, int y) { return ((bits >> y) & 1) ^ (x % 2) ? 255 : 0; }});
  }
  for (const auto& [name, f] : patterns) {
    int16_t block[64];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) block[y * 8 + x] = static_cast<int16_t>(f(x, y));
    ExpectSameTransform(block, name);
  }
}

TEST(Dct, SamplesOutsideTheRangeAreClampedAlike) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  for (int n = 0; n < 2000; ++n) {
    int16_t block[64], clamped[64];
    for (int i = 0; i < 64; ++i) {
      block[i] = static_cast<int16_t>(n % 2 ? sample(random) : (sample(random) % 400) - 72);
      clamped[i] = static_cast<int16_t>(std::clamp<int>(block[i], 0, 255));
    }
    ExpectSameTransform(block, "wild block " + std::to_string(n));
    int16_t a[64], b[64];
    ForwardDctReference(block, 8, 1, a);
    ForwardDctReference(clamped, 8, 1, b);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(a[i], b[i]);
  }
}

TEST(Dct, ReferenceIsTheMpegDctInFixedPoint) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(0, 255);
  for (int n = 0; n < 200; ++n) {
    int16_t block[64], out[64];
    for (auto& s : block) s = static_cast<int16_t>(sample(random));
    ForwardDctReference(block, 8, 1, out);
    long sum = 0;
    for (auto s : block) sum += s;
    for (int v = 0; v < 8; ++v)
      for (int u = 0; u < 8; ++u) {
        double f = 0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            f += block[y * 8 + x] * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
        f *= 0.25 * (u ? 1 : M_SQRT1_2) * (v ? 1 : M_SQRT1_2);
        EXPECT_NEAR(out[v * 8 + u], f, 1.5) << "u " << u << " v " << v;
      }
    EXPECT_EQ(out[0], (sum + 4) >> 3);  // 8 x the block mean
  }
}

TEST(BitWriter, PutAndAlignOrIntoZeroedBuffer) {
  std::vector<uint8_t> buffer(16 + BitWriter::kSlackBytes);
  BitWriter w(buffer.data(), 16);
  w.Put(0b101, 3);
  w.Put(0x1FF, 9);
  w.Align();
  EXPECT_EQ(w.position(), 16u);
  w.Put(0x000001B3, 32);
  w.Put(1, 1);
  w.Align();
  w.Put(0xABCD, 16);
  w.Flush();  // bits are held back until a whole word is full
  const std::vector<uint8_t> expected = {0xBF, 0xF0, 0x00, 0x00, 0x01, 0xB3, 0x80, 0xAB, 0xCD};
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 9), expected);
  EXPECT_EQ(buffer[9], 0);
  EXPECT_FALSE(w.exhausted());
  // Values are cut to their n low bits; a write past the capacity is dropped.
  w.Put(0xFFFFFFFF, 4);
  w.Flush();
  EXPECT_EQ(buffer[9], 0xF0);
  w.SetPosition(120);
  w.Put(0xFF, 9);
  EXPECT_TRUE(w.exhausted());
  EXPECT_EQ(w.position(), 120u);
  EXPECT_EQ(buffer[15], 0);

  // Across word boundaries, and ORed into bits already there.
  std::vector<uint8_t> words(24 + BitWriter::kSlackBytes);
  words[12] = 0x01;
  {
    BitWriter across(words.data(), 24, 4);
    for (int i = 0; i < 20; ++i) across.Put(0x5, 3);  // 60 bits of 101...
    across.Put(0xFFFFFFFF, 32);
    across.Align();
    across.Put(0x3, 2);
  }
  const std::vector<uint8_t> acrossExpected = {0x0B, 0x6D, 0xB6, 0xDB, 0x6D, 0xB6, 0xDB,
                                               0x6D, 0xFF, 0xFF, 0xFF, 0xFF, 0xC1, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(words.begin(), words.begin() + 14), acrossExpected);
}

// The unchecked writes of a block known to fit (one by one, or as a run
// held apart) are the checked ones; Fits says where the capacity ends.
TEST(BitWriter, UncheckedWritesEqualCheckedOnesWhereTheyFit) {
  const std::size_t size = 16 + BitWriter::kSlackBytes;
  std::vector<uint8_t> checked(size), unchecked(size), run(size);
  {
    BitWriter a(checked.data(), 16, 5);
    BitWriter b(unchecked.data(), 16, 5);
    BitWriter c(run.data(), 16, 5);
    {
      BitWriter::Run held(c);
      for (int i = 0; i < 11; ++i) {
        const int n = 3 + (i * 7) % 15;
        const uint32_t value = (0x9E3779B9u * static_cast<uint32_t>(i + 1)) & ((1u << n) - 1);
        ASSERT_TRUE(b.Fits(n));
        a.Put(value, n);
        b.PutUnchecked(value, n);
        held.Put(value, n);
        EXPECT_EQ(a.position(), b.position());
      }
    }
    EXPECT_EQ(c.position(), a.position());
    EXPECT_TRUE(b.Fits(128 - b.position()));
    EXPECT_FALSE(b.Fits(128 - b.position() + 1));
    // The writer goes on where the run ended.
    for (BitWriter* w : {&a, &b, &c}) w->Put(0x5, 3);
  }
  EXPECT_EQ(checked, run);
  EXPECT_EQ(checked, unchecked);
}

}  // namespace
}  // namespace brambling

#include "encode/dct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "encode/bit_writer.h"

namespace brambling {
namespace {

void ExpectSameTransform(const int16_t block[64], const std::string& what) {
  // Fed with a stride wider than the block, as the encoder does.
  int16_t strided[8 * 21] = {};
  for (int y = 0; y < 8; ++y) std::memcpy(strided + y * 21, block + y * 8, 8 * sizeof(int16_t));
  int16_t reference[64], fast[64];
  ForwardDctReference(strided, 21, reference);
  ForwardDct(strided, 21, fast);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(fast[i], reference[i]) << what << ", coefficient " << i;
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
    patterns.push_back({"row pattern " + std::to_string(bits), [bits](int x, int y) {
                          return ((bits >> x) & 1) ^ (y % 3 == 0) ? 255 : 0;
                        }});
    patterns.push_back({"column pattern " + std::to_string(bits), [bits](int x, int y) {
                          return ((bits >> y) & 1) ^ (x % 2) ? 255 : 0;
                        }});
  }
  for (const auto& [name, f] : patterns) {
    int16_t block[64];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) block[y * 8 + x] = static_cast<int16_t>(f(x, y));
    ExpectSameTransform(block, name);
  }
}

TEST(Dct, ReferenceIsTheMpegDctInFixedPoint) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(0, 255);
  for (int n = 0; n < 200; ++n) {
    int16_t block[64], out[64];
    for (auto& s : block) s = static_cast<int16_t>(sample(random));
    ForwardDctReference(block, 8, out);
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
  const std::vector<uint8_t> expected = {0xBF, 0xF0, 0x00, 0x00, 0x01, 0xB3, 0x80, 0xAB, 0xCD};
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 9), expected);
  EXPECT_EQ(buffer[9], 0);
  EXPECT_FALSE(w.exhausted());
  // Values are cut to their n low bits; a write past the capacity is dropped.
  w.Put(0xFFFFFFFF, 4);
  EXPECT_EQ(buffer[9], 0xF0);
  w.SetPosition(120);
  w.Put(0xFF, 9);
  EXPECT_TRUE(w.exhausted());
  EXPECT_EQ(w.position(), 120u);
  EXPECT_EQ(buffer[15], 0);

  BitCounter counter;
  counter.Put(0, 3);
  counter.Align();
  counter.Put(0, 32);
  EXPECT_EQ(counter.position(), 40u);
}

}  // namespace
}  // namespace brambling

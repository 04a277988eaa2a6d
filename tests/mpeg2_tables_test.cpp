/*
 * Checks the constant tables from which an MPEG-2 encoder writes its streams: variable-length
 * codes, the coefficient scan, quantiser scales and intra matrices. Codes are turned into strings
 * of 0 and 1, so that prefix checks and comparisons with the printed tables work on text. The
 * coefficient table is checked on its own and also serves as the reference for the run/level
 * lookup built from it. The tests share no changing state and can run in any order.
 */
#include "encode/mpeg2_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace brambling {
namespace {

// Writes the code from its highest used bit down, so leading zeros count: code 6 with length 4
// gives 0110, with length 3 it gives 110. A length of 0 gives an empty string.
std::string Bits(const VlcCode& vlc) {
  std::string s;
  for (int i = vlc.length - 1; i >= 0; --i) s += ((vlc.code >> i) & 1) ? '1' : '0';
  return s;
}

// No code is a prefix of another one.
void ExpectPrefixFree(const std::vector<VlcCode>& codes, const char* table) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // An empty string is a prefix of every code, so an entry without a length ends the check here.
    ASSERT_GT(codes[i].length, 0) << table << " entry " << i;
    // Both orders of a pair are tried, since only the shorter code can be a prefix of the longer
    // one. Two equal codes fail as well.
    for (std::size_t j = 0; j < codes.size(); ++j) {
      if (i == j) continue;
      const std::string a = Bits(codes[i]), b = Bits(codes[j]);
      EXPECT_FALSE(b.compare(0, a.size(), a) == 0) << table << ": " << a << " is a prefix of " << b;
    }
  }
}

TEST(Mpeg2Tables, DctCoefficientTableZeroIsCompleteAndPrefixFree) {
  // End of block and escape compete with the coefficient codes for the same bits, so they belong
  // in the same prefix check.
  std::vector<VlcCode> codes{kEndOfBlock, kDctEscape};
  std::set<std::pair<int, int>> pairs;
  for (const auto& entry : kDctCoefficientsTableZero) {
    EXPECT_GE(entry.level, 1);
    EXPECT_TRUE(pairs.insert({entry.run, entry.level}).second)
        << "run " << int(entry.run) << " level " << int(entry.level);
    codes.push_back(entry.vlc);
  }
  EXPECT_EQ(pairs.size(), 111u);
  ExpectPrefixFree(codes, "B.14");
  // Runs 0..31 each have a level-1 code; run 0 reaches level 40, run 1 level 18.
  for (int run = 0; run < 32; ++run) EXPECT_TRUE(pairs.count({run, 1})) << run;
  EXPECT_TRUE(pairs.count({0, 40}));
  EXPECT_TRUE(pairs.count({1, 18}));
  EXPECT_FALSE(pairs.count({0, 41}));
  EXPECT_FALSE(pairs.count({1, 19}));
  EXPECT_FALSE(pairs.count({32, 1}));
}

TEST(Mpeg2Tables, RunLevelLookupAgreesWithTableB14) {
  const RunLevelTable table = BuildRunLevelTable();
  for (int run = 0; run < RunLevelTable::kRuns; ++run) {
    for (int level = 0; level < RunLevelTable::kLevels; ++level) {
      const auto it = std::find_if(kDctCoefficientsTableZero.begin(), kDctCoefficientsTableZero.end(),
                                   [&](const DctCoefficientCode& e) { return e.run == run && e.level == level; });
      const VlcCode& got = table.At(run, level);
      // A pair without a code of its own, which includes level 0, is marked by length 0.
      if (it == kDctCoefficientsTableZero.end()) {
        EXPECT_EQ(got.length, 0) << "run " << run << " level " << level << " should take the escape";
      } else {
        // The lookup adds room for the sign bit at the end: 11 for run 0, level 1 becomes 110, one
        // bit longer and with the sign bit 0.
        EXPECT_EQ(got.length, it->vlc.length + 1) << "run " << run << " level " << level;
        EXPECT_EQ(got.code, it->vlc.code << 1) << "run " << run << " level " << level;
      }
    }
  }
  // Spot checks against the printed table (code with sign bit s = 0).
  EXPECT_EQ(Bits(table.At(0, 1)), "110");
  EXPECT_EQ(Bits(table.At(1, 1)), "0110");
  // The literals are split before the sign bit: 15 table bits plus one here, 16 plus one in the
  // two below.
  EXPECT_EQ(Bits(table.At(0, 40)),
            "000000000010000"
            "0");
  EXPECT_EQ(Bits(table.At(31, 1)),
            "0000000000011011"
            "0");
  EXPECT_EQ(Bits(table.At(6, 3)),
            "0000000000010100"
            "0");
}

TEST(Mpeg2Tables, OtherCodeTablesArePrefixFree) {
  ExpectPrefixFree(std::vector<VlcCode>(kDctDcSizeLuminance.begin(), kDctDcSizeLuminance.end()), "B.12");
  ExpectPrefixFree(std::vector<VlcCode>(kDctDcSizeChrominance.begin(), kDctDcSizeChrominance.end()), "B.13");
  // Increments count from 1, so entry 0 is left out.
  std::vector<VlcCode> increments(kMacroblockAddressIncrement.begin() + 1, kMacroblockAddressIncrement.end());
  increments.push_back(kMacroblockEscape);
  ExpectPrefixFree(increments, "B.1");
  // Each picture type is checked alone because the sets may overlap: 001 for forward motion in P
  // is a prefix of 0010 for forward motion in B.
  for (int type = 1; type <= 3; ++type) {
    std::vector<VlcCode> codes;
    if (type == 1)
      for (const auto& e : kMacroblockTypeI) codes.push_back(e.vlc);
    if (type == 2)
      for (const auto& e : kMacroblockTypeP) codes.push_back(e.vlc);
    if (type == 3)
      for (const auto& e : kMacroblockTypeB) codes.push_back(e.vlc);
    ExpectPrefixFree(codes, "B.2-B.4");
  }
  EXPECT_EQ(Bits(MacroblockTypeVlc(PictureType::I, kMacroblockIntra)), "1");
  EXPECT_EQ(Bits(MacroblockTypeVlc(PictureType::P, kMacroblockIntra)), "00011");
  EXPECT_EQ(Bits(MacroblockTypeVlc(PictureType::P, kMacroblockMotionForward)), "001");
  EXPECT_EQ(Bits(MacroblockTypeVlc(PictureType::B, kMacroblockIntra)), "00011");
  EXPECT_EQ(Bits(MacroblockTypeVlc(PictureType::B, kMacroblockMotionBackward)), "010");
  EXPECT_EQ(Bits(MacroblockTypeVlc(PictureType::B, kMacroblockMotionForward)), "0010");
}

TEST(Mpeg2Tables, ScanAndQuantiserScale) {
  std::array<bool, 64> seen{};
  for (int k = 0; k < 64; ++k) {
    // Sixty-four writes can fill all 64 places only if no position comes twice.
    seen[kZigzagScan[k]] = true;
    // Row plus column numbers the diagonal: positions 1 and 8 both lie on diagonal 1, and position
    // 16 is on diagonal 2.
    if (k > 0) {
      // Anti-diagonals in order, direction alternating.
      const int d0 = kZigzagScan[k - 1] / 8 + kZigzagScan[k - 1] % 8, d1 = kZigzagScan[k] / 8 + kZigzagScan[k] % 8;
      EXPECT_TRUE(d1 == d0 || d1 == d0 + 1) << k;
    }
  }
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
  for (int q = 2; q <= 31; ++q) EXPECT_GT(kNonLinearQuantiserScale[q], kNonLinearQuantiserScale[q - 1]);
  EXPECT_EQ(kNonLinearQuantiserScale[1], 1);
  EXPECT_EQ(kNonLinearQuantiserScale[9], 10);
  EXPECT_EQ(kNonLinearQuantiserScale[31], 112);
  // Comparing addresses shows that the named matrix itself is returned and not a copy.
  EXPECT_EQ(&IntraMatrixForTendency(2), &kSentIntraMatrix);
  EXPECT_EQ(&IntraMatrixForTendency(1), &kMiddleIntraMatrix);
  EXPECT_EQ(&IntraMatrixForTendency(0), &kSoftIntraMatrix);
  EXPECT_EQ(kSoftIntraMatrix[63], 15);
  EXPECT_EQ(kMiddleIntraMatrix[63], 12);
}

}  // namespace
}  // namespace brambling

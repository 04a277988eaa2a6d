// The ISO/IEC 13818-2 tables the still encoder uses, as data in one place,
// and the lookup tables derived from them.
#pragma once

#include <array>
#include <cstdint>

namespace brambling {

// picture_coding_type (Table 6-12).
enum class PictureType : uint8_t { I = 1, P = 2, B = 3 };

// One variable-length code: the low `length` bits of `code`, most
// significant bit first.
struct VlcCode {
  uint32_t code;
  uint8_t length;
};

// Table B.1, macroblock_address_increment 1..33 (index = increment; index 0
// unused), and macroblock_escape.
extern const std::array<VlcCode, 34> kMacroblockAddressIncrement;
inline constexpr VlcCode kMacroblockEscape{0b00000001000, 11};

// macroblock_type flags, as the columns of Tables B.2 to B.4.
enum MacroblockTypeFlag : uint8_t {
  kMacroblockQuant = 0x10,
  kMacroblockMotionForward = 0x08,
  kMacroblockMotionBackward = 0x04,
  kMacroblockPattern = 0x02,
  kMacroblockIntra = 0x01,
};

struct MacroblockTypeCode {
  uint8_t flags;
  VlcCode vlc;
};

extern const std::array<MacroblockTypeCode, 2> kMacroblockTypeI;   // Table B.2
extern const std::array<MacroblockTypeCode, 7> kMacroblockTypeP;   // Table B.3
extern const std::array<MacroblockTypeCode, 11> kMacroblockTypeB;  // Table B.4

// The code of the macroblock_type with exactly these flags in a picture of
// this picture_coding_type; length 0 when the table has none.
VlcCode MacroblockTypeVlc(PictureType pictureCodingType, uint8_t flags);

// Tables B.12 and B.13, dct_dc_size 0..11.
extern const std::array<VlcCode, 12> kDctDcSizeLuminance;
extern const std::array<VlcCode, 12> kDctDcSizeChrominance;

// Table B.14 (DCT coefficients table zero), without its sign bit s, without
// the first-coefficient code '1s' of run 0 level 1 (an intra block's DC is
// coded apart) and without the end-of-block and escape codes below.
struct DctCoefficientCode {
  uint8_t run;
  uint8_t level;
  VlcCode vlc;
};
inline constexpr int kDctCoefficientCodeCount = 111;
extern const std::array<DctCoefficientCode, kDctCoefficientCodeCount> kDctCoefficientsTableZero;
inline constexpr VlcCode kEndOfBlock{0b10, 2};
inline constexpr VlcCode kDctEscape{0b000001, 6};

// Zig-zag scan (alternate_scan 0): raster index (row * 8 + column) of scan
// position 0..63.
inline constexpr std::array<uint8_t, 64> kZigzagScan = {{
    0,  1,  8,  16, 9,  2,  3,  10,  //
    17, 24, 32, 25, 18, 11, 4,  5,   //
    12, 19, 26, 33, 40, 48, 41, 34,  //
    27, 20, 13, 6,  7,  14, 21, 28,  //
    35, 42, 49, 56, 57, 50, 43, 36,  //
    29, 22, 15, 23, 30, 37, 44, 51,  //
    58, 59, 52, 45, 38, 31, 39, 46,  //
    53, 60, 61, 54, 47, 55, 62, 63,  //
}};

// quantiser_scale for q_scale_type 1 (Table 7-6), quantiser_scale_code
// 1..31 (index 0 unused).
extern const std::array<uint8_t, 32> kNonLinearQuantiserScale;

// Intra quantiser matrices in raster order (row = vertical frequency).
// The header always carries the sent matrix; the tendency picks which one
// the coefficients are divided by.
extern const std::array<uint8_t, 64> kSentIntraMatrix;
extern const std::array<uint8_t, 64> kMiddleIntraMatrix;
extern const std::array<uint8_t, 64> kSoftIntraMatrix;
inline constexpr uint8_t kNonIntraMatrixEntry = 4;

// qualityTendency 2 sharp, 1 middle, 0 soft; any other value is taken as
// sharp, the default.
const std::array<uint8_t, 64>& IntraMatrixForTendency(int qualityTendency);

// The run/level lookup: for run 0..31 and |level| 0..41 the Table B.14 code
// with its sign bit appended (sign 0), or length 0 where the table has no
// code and the escape is written.
struct RunLevelTable {
  static constexpr int kRuns = 32;
  static constexpr int kLevels = 42;
  std::array<VlcCode, kRuns * kLevels> entries{};

  const VlcCode& At(int run, int level) const { return entries[run * kLevels + level]; }
};

RunLevelTable BuildRunLevelTable();

}  // namespace brambling

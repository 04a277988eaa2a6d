/*
 * Holds the constant code words and quantiser numbers for MPEG-2 coding, and turns a request in
 * coding terms into one of them. Macroblock types are found by searching a short table chosen by
 * picture type, the intra divisor matrix by a switch, and coefficient codes through a dense run
 * and level table expanded from the sparse list. The data is constant-initialised and the
 * functions keep no state, so no set-up order is needed and several threads may read at once. The
 * header include matters for linkage: its extern declarations make these const arrays visible to
 * other translation units.
 */
#include "encode/mpeg2_tables.h"

namespace brambling {

// Table B.1: macroblock_address_increment.
const std::array<VlcCode, 34> kMacroblockAddressIncrement = {{
    {0, 0},               // (unused)
    {0b1, 1},             // 1
    {0b011, 3},           // 2
    {0b010, 3},           // 3
    {0b0011, 4},          // 4
    {0b0010, 4},          // 5
    {0b00011, 5},         // 6
    {0b00010, 5},         // 7
    {0b0000111, 7},       // 8
    {0b0000110, 7},       // 9
    {0b00001011, 8},      // 10
    {0b00001010, 8},      // 11
    {0b00001001, 8},      // 12
    {0b00001000, 8},      // 13
    {0b00000111, 8},      // 14
    {0b00000110, 8},      // 15
    {0b0000010111, 10},   // 16
    {0b0000010110, 10},   // 17
    {0b0000010101, 10},   // 18
    {0b0000010100, 10},   // 19
    {0b0000010011, 10},   // 20
    {0b0000010010, 10},   // 21
    {0b00000100011, 11},  // 22
    {0b00000100010, 11},  // 23
    {0b00000100001, 11},  // 24
    {0b00000100000, 11},  // 25
    {0b00000011111, 11},  // 26
    {0b00000011110, 11},  // 27
    {0b00000011101, 11},  // 28
    {0b00000011100, 11},  // 29
    {0b00000011011, 11},  // 30
    {0b00000011010, 11},  // 31
    {0b00000011001, 11},  // 32
    {0b00000011000, 11},  // 33
}};

// Table B.2: macroblock_type in I pictures.
const std::array<MacroblockTypeCode, 2> kMacroblockTypeI = {{
    {kMacroblockIntra, {0b1, 1}},
    {kMacroblockQuant | kMacroblockIntra, {0b01, 2}},
}};

// Table B.3: macroblock_type in P pictures.
const std::array<MacroblockTypeCode, 7> kMacroblockTypeP = {{
    {kMacroblockMotionForward | kMacroblockPattern, {0b1, 1}},
    {kMacroblockPattern, {0b01, 2}},
    {kMacroblockMotionForward, {0b001, 3}},
    {kMacroblockIntra, {0b00011, 5}},
    {kMacroblockQuant | kMacroblockMotionForward | kMacroblockPattern, {0b00010, 5}},
    {kMacroblockQuant | kMacroblockPattern, {0b00001, 5}},
    {kMacroblockQuant | kMacroblockIntra, {0b000001, 6}},
}};

// Table B.4: macroblock_type in B pictures.
const std::array<MacroblockTypeCode, 11> kMacroblockTypeB = {{
    {kMacroblockMotionForward | kMacroblockMotionBackward, {0b10, 2}},
    {kMacroblockMotionForward | kMacroblockMotionBackward | kMacroblockPattern, {0b11, 2}},
    {kMacroblockMotionBackward, {0b010, 3}},
    {kMacroblockMotionBackward | kMacroblockPattern, {0b011, 3}},
    {kMacroblockMotionForward, {0b0010, 4}},
    {kMacroblockMotionForward | kMacroblockPattern, {0b0011, 4}},
    {kMacroblockIntra, {0b00011, 5}},
    {kMacroblockQuant | kMacroblockMotionForward | kMacroblockMotionBackward | kMacroblockPattern, {0b00010, 5}},
    {kMacroblockQuant | kMacroblockMotionForward | kMacroblockPattern, {0b000011, 6}},
    {kMacroblockQuant | kMacroblockMotionBackward | kMacroblockPattern, {0b000010, 6}},
    {kMacroblockQuant | kMacroblockIntra, {0b000001, 6}},
}};

namespace {

// A template because the three tables differ in length. The flag sets within each table are
// distinct, so a linear search has at most one match and the row order does not affect the result.
template <std::size_t N>
VlcCode FindMacroblockType(const std::array<MacroblockTypeCode, N>& table, uint8_t flags) {
  // The whole flag byte must be equal; a test for contained bits would pick wrong rows. In the P
  // table, a request for pattern alone (0x02) would then stop at the first row, forward plus
  // pattern (0x0A), and yield 1 instead of 01.
  for (const auto& entry : table)
    if (entry.flags == flags) return entry.vlc;
  // Each listed code has at least one bit, so length 0 cannot be confused with a real one. A
  // caller has to test the length, not the code value.
  return {0, 0};
}

}  // namespace

VlcCode MacroblockTypeVlc(PictureType pictureCodingType, uint8_t flags) {
  switch (pictureCodingType) {
    case PictureType::I: return FindMacroblockType(kMacroblockTypeI, flags);
    case PictureType::P: return FindMacroblockType(kMacroblockTypeP, flags);
    // Every non-intra row here names a prediction direction, so pattern alone (0x02), which P
    // pictures code as 01, gives length 0.
    case PictureType::B: return FindMacroblockType(kMacroblockTypeB, flags);
  }
  // Reached only when a value outside the three enumerators was cast to PictureType. Without this
  // return the function would run off its end, which is undefined behaviour.
  return {0, 0};
}

// Table B.12: dct_dc_size_luminance 0..11.
const std::array<VlcCode, 12> kDctDcSizeLuminance = {{
    {0b100, 3},        // 0
    {0b00, 2},         // 1
    {0b01, 2},         // 2
    {0b101, 3},        // 3
    {0b110, 3},        // 4
    {0b1110, 4},       // 5
    {0b11110, 5},      // 6
    {0b111110, 6},     // 7
    {0b1111110, 7},    // 8
    {0b11111110, 8},   // 9
    {0b111111110, 9},  // 10
    {0b111111111, 9},  // 11
}};

// Table B.13: dct_dc_size_chrominance 0..11.
const std::array<VlcCode, 12> kDctDcSizeChrominance = {{
    {0b00, 2},           // 0
    {0b01, 2},           // 1
    {0b10, 2},           // 2
    {0b110, 3},          // 3
    {0b1110, 4},         // 4
    {0b11110, 5},        // 5
    {0b111110, 6},       // 6
    {0b1111110, 7},      // 7
    {0b11111110, 8},     // 8
    {0b111111110, 9},    // 9
    {0b1111111110, 10},  // 10
    {0b1111111111, 10},  // 11
}};

// Table B.14, in the order of its code words; {run, level, {code, length}}
// with the sign bit left off.
const std::array<DctCoefficientCode, kDctCoefficientCodeCount> kDctCoefficientsTableZero = {{
    {0, 1, {0b11, 2}},  // not the first coefficient
    {1, 1, {0b011, 3}},
    {0, 2, {0b0100, 4}},
    {2, 1, {0b0101, 4}},
    {0, 3, {0b00101, 5}},
    {4, 1, {0b00110, 5}},
    {3, 1, {0b00111, 5}},
    {7, 1, {0b000100, 6}},
    {6, 1, {0b000101, 6}},
    {1, 2, {0b000110, 6}},
    {5, 1, {0b000111, 6}},
    {2, 2, {0b0000100, 7}},
    {9, 1, {0b0000101, 7}},
    {0, 4, {0b0000110, 7}},
    {8, 1, {0b0000111, 7}},
    {13, 1, {0b00100000, 8}},
    {0, 6, {0b00100001, 8}},
    {12, 1, {0b00100010, 8}},
    {11, 1, {0b00100011, 8}},
    {3, 2, {0b00100100, 8}},
    {1, 3, {0b00100101, 8}},
    {0, 5, {0b00100110, 8}},
    {10, 1, {0b00100111, 8}},
    {16, 1, {0b0000001000, 10}},
    {5, 2, {0b0000001001, 10}},
    {0, 7, {0b0000001010, 10}},
    {2, 3, {0b0000001011, 10}},
    {1, 4, {0b0000001100, 10}},
    {15, 1, {0b0000001101, 10}},
    {14, 1, {0b0000001110, 10}},
    {4, 2, {0b0000001111, 10}},
    {0, 11, {0b000000010000, 12}},
    {8, 2, {0b000000010001, 12}},
    {4, 3, {0b000000010010, 12}},
    {0, 10, {0b000000010011, 12}},
    {2, 4, {0b000000010100, 12}},
    {7, 2, {0b000000010101, 12}},
    {21, 1, {0b000000010110, 12}},
    {20, 1, {0b000000010111, 12}},
    {0, 9, {0b000000011000, 12}},
    {19, 1, {0b000000011001, 12}},
    {18, 1, {0b000000011010, 12}},
    {1, 5, {0b000000011011, 12}},
    {3, 3, {0b000000011100, 12}},
    {0, 8, {0b000000011101, 12}},
    {6, 2, {0b000000011110, 12}},
    {17, 1, {0b000000011111, 12}},
    {10, 2, {0b0000000010000, 13}},
    {9, 2, {0b0000000010001, 13}},
    {5, 3, {0b0000000010010, 13}},
    {3, 4, {0b0000000010011, 13}},
    {2, 5, {0b0000000010100, 13}},
    {1, 7, {0b0000000010101, 13}},
    {1, 6, {0b0000000010110, 13}},
    {0, 15, {0b0000000010111, 13}},
    {0, 14, {0b0000000011000, 13}},
    {0, 13, {0b0000000011001, 13}},
    {0, 12, {0b0000000011010, 13}},
    {26, 1, {0b0000000011011, 13}},
    {25, 1, {0b0000000011100, 13}},
    {24, 1, {0b0000000011101, 13}},
    {23, 1, {0b0000000011110, 13}},
    {22, 1, {0b0000000011111, 13}},
    {0, 31, {0b00000000010000, 14}},
    {0, 30, {0b00000000010001, 14}},
    {0, 29, {0b00000000010010, 14}},
    {0, 28, {0b00000000010011, 14}},
    {0, 27, {0b00000000010100, 14}},
    {0, 26, {0b00000000010101, 14}},
    {0, 25, {0b00000000010110, 14}},
    {0, 24, {0b00000000010111, 14}},
    {0, 23, {0b00000000011000, 14}},
    {0, 22, {0b00000000011001, 14}},
    {0, 21, {0b00000000011010, 14}},
    {0, 20, {0b00000000011011, 14}},
    {0, 19, {0b00000000011100, 14}},
    {0, 18, {0b00000000011101, 14}},
    {0, 17, {0b00000000011110, 14}},
    {0, 16, {0b00000000011111, 14}},
    {0, 40, {0b000000000010000, 15}},
    {0, 39, {0b000000000010001, 15}},
    {0, 38, {0b000000000010010, 15}},
    {0, 37, {0b000000000010011, 15}},
    {0, 36, {0b000000000010100, 15}},
    {0, 35, {0b000000000010101, 15}},
    {0, 34, {0b000000000010110, 15}},
    {0, 33, {0b000000000010111, 15}},
    {0, 32, {0b000000000011000, 15}},
    {1, 14, {0b000000000011001, 15}},
    {1, 13, {0b000000000011010, 15}},
    {1, 12, {0b000000000011011, 15}},
    {1, 11, {0b000000000011100, 15}},
    {1, 10, {0b000000000011101, 15}},
    {1, 9, {0b000000000011110, 15}},
    {1, 8, {0b000000000011111, 15}},
    {1, 18, {0b0000000000010000, 16}},
    {1, 17, {0b0000000000010001, 16}},
    {1, 16, {0b0000000000010010, 16}},
    {1, 15, {0b0000000000010011, 16}},
    {6, 3, {0b0000000000010100, 16}},
    {16, 2, {0b0000000000010101, 16}},
    {15, 2, {0b0000000000010110, 16}},
    {14, 2, {0b0000000000010111, 16}},
    {13, 2, {0b0000000000011000, 16}},
    {12, 2, {0b0000000000011001, 16}},
    {11, 2, {0b0000000000011010, 16}},
    {31, 1, {0b0000000000011011, 16}},
    {30, 1, {0b0000000000011100, 16}},
    {29, 1, {0b0000000000011101, 16}},
    {28, 1, {0b0000000000011110, 16}},
    {27, 1, {0b0000000000011111, 16}},
}};

// Table 7-6, q_scale_type 1.
const std::array<uint8_t, 32> kNonLinearQuantiserScale = {{
    0,  1,  2,  3,  4,  5,  6,   7,   //
    8,  10, 12, 14, 16, 18, 20,  22,  //
    24, 28, 32, 36, 40, 44, 48,  52,  //
    56, 64, 72, 80, 88, 96, 104, 112,
}};

// This matrix has two roles: the decoder multiplies by it, and it is the divisor for the sharp
// setting, so a change here alters both. Each entry depends only on row + column, so swapping the
// axes by mistake would not show in the output. MPEG-2 headers list a matrix in zig-zag order, so
// these raster entries must be reordered when written.
const std::array<uint8_t, 64> kSentIntraMatrix = {{
    2, 4, 4, 4, 4, 5, 5, 5,   //
    4, 4, 4, 4, 5, 5, 5, 6,   //
    4, 4, 4, 5, 5, 5, 6, 6,   //
    4, 4, 5, 5, 5, 6, 6, 7,   //
    4, 5, 5, 5, 6, 6, 7, 7,   //
    5, 5, 5, 6, 6, 7, 7, 8,   //
    5, 5, 6, 6, 7, 7, 8, 9,   //
    5, 6, 6, 7, 7, 8, 9, 10,  //
}};

// No entry is smaller than its counterpart in the sent matrix, so levels come out equal or smaller
// and the decoder rebuilds weaker high frequencies. With the quantiser scale left aside, 60 in the
// last position gives level 60 / 12 = 5, rebuilt as 5 x 10 = 50.
const std::array<uint8_t, 64> kMiddleIntraMatrix = {{
    2, 4, 4, 4, 5, 6,  6,  6,   //
    4, 4, 4, 5, 6, 6,  6,  7,   //
    4, 4, 5, 6, 6, 6,  7,  8,   //
    4, 5, 6, 6, 6, 7,  8,  9,   //
    5, 6, 6, 6, 7, 8,  9,  9,   //
    6, 6, 6, 7, 8, 9,  9,  10,  //
    6, 6, 7, 8, 9, 9,  10, 11,  //
    6, 7, 8, 9, 9, 10, 11, 12,  //
}};

// Entries are at least as large as the middle ones, which damps fine detail further. The same 60
// in the last position gives 60 / 15 = 4, rebuilt as 4 x 10 = 40. Lowering an entry below the sent
// one would instead amplify that frequency.
const std::array<uint8_t, 64> kSoftIntraMatrix = {{
    2, 4, 4, 5,  5,  6,  6,  7,   //
    4, 4, 5, 5,  6,  6,  7,  8,   //
    4, 5, 5, 6,  6,  7,  8,  9,   //
    5, 5, 6, 6,  7,  8,  9,  10,  //
    5, 6, 6, 7,  8,  9,  10, 11,  //
    6, 6, 7, 8,  9,  10, 11, 12,  //
    6, 7, 8, 9,  10, 11, 12, 13,  //
    7, 8, 9, 10, 11, 12, 13, 15,  //
}};

// The reference is to an array with static storage, so it may be kept for the life of the program.
// The result is meant for dividing only; putting it in the header would cancel the softening.
const std::array<uint8_t, 64>& IntraMatrixForTendency(int qualityTendency) {
  switch (qualityTendency) {
    case 0: return kSoftIntraMatrix;
    case 1: return kMiddleIntraMatrix;
    // Dividing and rebuilding with the same matrix leaves only rounding loss: 60 in the last
    // position gives 6 and returns as 60.
    default: return kSentIntraMatrix;
  }
}

// Spreads the 111 listed codes over 32 x 42 = 1,344 slots, so that finding a code takes one index
// calculation instead of a search. The table is returned by value and rebuilt on each call, so it
// is best built once and kept.
RunLevelTable BuildRunLevelTable() {
  // The member initialiser of entries zeroes every slot, and the gaps rely on it: a slot not
  // filled below must read as length 0 to signal the escape.
  RunLevelTable table;
  for (const auto& entry : kDctCoefficientsTableZero) {
    // Keeps the index inside the right row: a level of 42 would land on level 0 of the next run.
    // The present list peaks at run 31 and level 40, so nothing is skipped.
    if (entry.run >= RunLevelTable::kRuns || entry.level >= RunLevelTable::kLevels) continue;
    // Shifting left frees the lowest bit for the sign, 0 for positive. Run 1, level 2 goes to slot
    // 1 x 42 + 2 = 44, and its 6-bit 000110 becomes the 7-bit 0001100; a negative level sets the
    // last bit, 0001101. The 16-bit codes grow to 17 bits, too wide for a 16-bit field.
    table.entries[entry.run * RunLevelTable::kLevels + entry.level] =
        VlcCode{entry.vlc.code << 1, static_cast<uint8_t>(entry.vlc.length + 1)};
  }
  // Levels 0 and 41 stay empty for every run. At() does not check its arguments, so a level above
  // 41 must be sent to the escape before the lookup, or it reads another run's slot or past the
  // array.
  return table;
}

}  // namespace brambling

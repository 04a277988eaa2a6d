#include "encode/mpeg2_encoder.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "encode/dct.h"
#include "model/project.h"
#include "platform/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brambling {

// clang-format off
const std::array<GopPicture, kGopPictureCount> kGopPattern = {{
    {PictureType::I, 2}, {PictureType::B, 0}, {PictureType::B, 1},
    {PictureType::P, 5}, {PictureType::B, 3}, {PictureType::B, 4},
    {PictureType::P, 8}, {PictureType::B, 6}, {PictureType::B, 7},
    {PictureType::P, 11}, {PictureType::B, 9}, {PictureType::B, 10},
    {PictureType::P, 14}, {PictureType::B, 12}, {PictureType::B, 13},
}};
// clang-format on

EncodeOptions EncodeOptionsOf(const Project& project) {
  EncodeOptions options;
  options.pictureQuality = project.pictureQuality;
  options.qualityTendency = project.qualityTendency;
  options.strictBitLimit = project.strictBitLimit;
  return options;
}

// Gives the first quantiser code to try; any quality other than 0 or 1 gets 2. EncodeGop only
// raises the code, so this is also the finest quantiser a GOP started with it can use.
int StartingQuantiserScaleCode(int pictureQuality) {
  switch (pictureQuality) {
    case 0: return 12;
    case 1: return 6;
    default: return 2;
  }
}

void GopStream::Clear() {
  // Only the bytes marked dirty are zeroed, which saves clearing the whole buffer for each GOP.
  // dirtyBytes must therefore cover everything written, because BitWriter ORs into the buffer and
  // leftover bits would mix with new ones.
  std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(dirtyBytes, bytes.size())), uint8_t{0});
  dirtyBytes = 0;
  bitPosition = 0;
  pictureCount = 0;
  pictureOffset.fill(0);
}

void GopStream::Restore(const std::vector<uint8_t>& gopBytes, const Layout& layout) {
  Clear();
  std::copy(gopBytes.begin(), gopBytes.end(), bytes.begin());
  dirtyBytes = gopBytes.size();
  bitPosition = layout.bitPosition;
  pictureCount = layout.pictureCount;
  pictureOffset = layout.pictureOffset;
}

namespace {

// The fields before the first matrix take 95 bits, so its bytes straddle byte boundaries. With
// both matrices and the second load flag the header comes to 95 + 512 + 1 + 512 = 1120 bits,
// exactly 140 bytes.
void WriteSequenceHeader(BitWriter& w, int aspect) {
  w.Align();
  w.Put(0x000001B3, 32);  // sequence_header_code
  w.Put(720, 12);         // horizontal_size_value
  w.Put(480, 12);         // vertical_size_value
  w.Put(aspect, 4);       // aspect_ratio_information
  w.Put(4, 4);            // frame_rate_code (30000/1001)
  w.Put(22540, 18);       // bit_rate_value (9,016,000 bit/s / 400)
  w.Put(1, 1);            // marker_bit
  w.Put(112, 10);         // vbv_buffer_size_value
  w.Put(0, 1);            // constrained_parameters_flag
  w.Put(1, 1);            // load_intra_quantiser_matrix

  // intra_quantiser_matrix[k], in zig-zag scan order
  for (int k = 0; k < 64; ++k) w.Put(kSentIntraMatrix[kZigzagScan[k]], 8);
  w.Put(1, 1);  // load_non_intra_quantiser_matrix

  // non_intra_quantiser_matrix[k]
  for (int k = 0; k < 64; ++k) w.Put(kNonIntraMatrixEntry, 8);
}

// The size, bit rate and buffer extensions are high-order bits of the sequence header's values;
// they are 0 because those values fit their base fields.
void WriteSequenceExtension(BitWriter& w) {
  w.Align();
  w.Put(0x000001B5, 32);  // extension_start_code
  w.Put(1, 4);            // extension_start_code_identifier (sequence extension)
  w.Put(0x48, 8);         // profile_and_level_indication (Main Profile, Main Level)
  w.Put(0, 1);            // progressive_sequence
  w.Put(1, 2);            // chroma_format (4:2:0)
  w.Put(0, 2);            // horizontal_size_extension
  w.Put(0, 2);            // vertical_size_extension
  w.Put(0, 12);           // bit_rate_extension
  w.Put(1, 1);            // marker_bit
  w.Put(0, 8);            // vbv_buffer_size_extension
  w.Put(0, 1);            // low_delay
  w.Put(0, 2);            // frame_rate_extension_n
  w.Put(0, 5);            // frame_rate_extension_d
}

void WriteGopHeader(BitWriter& w) {
  w.Align();
  w.Put(0x000001B8, 32);  // group_start_code
  w.Put(0x1000, 25);      // time_code (all fields 0, marker_bit 1)
  w.Put(1, 1);            // closed_gop
  w.Put(0, 1);            // broken_link
}

void WritePictureHeader(BitWriter& w, const GopPicture& picture) {
  w.Align();
  w.Put(0x00000100, 32);                                // picture_start_code
  w.Put(picture.temporalReference, 10);                 // temporal_reference
  w.Put(static_cast<uint32_t>(picture.codingType), 3);  // picture_coding_type
  // In MPEG-2 a vbv_delay of all ones marks the stream as variable bit rate.
  w.Put(0xFFFF, 16);                                    // vbv_delay
  if (picture.codingType == PictureType::P || picture.codingType == PictureType::B) {
    w.Put(0, 1);  // full_pel_forward_vector
    // The value 7 is what MPEG-2 prescribes for this field inherited from MPEG-1; the real f_codes
    // are in the picture coding extension.
    w.Put(7, 3);  // forward_f_code
  }
  if (picture.codingType == PictureType::B) {
    w.Put(0, 1);  // full_pel_backward_vector
    w.Put(7, 3);  // backward_f_code
  }
  w.Put(0, 1);  // extra_bit_picture
}

void WritePictureCodingExtension(BitWriter& w, PictureType codingType) {
  // An f_code of 15 marks a direction the picture type does not use. A used direction gets 1, the
  // smallest vector range, which is enough because all vectors are zero.
  const int forward = codingType == PictureType::I ? 15 : 1;
  const int backward = codingType == PictureType::B ? 1 : 15;
  w.Align();
  w.Put(0x000001B5, 32);  // extension_start_code
  w.Put(8, 4);            // extension_start_code_identifier (picture coding extension)
  w.Put(forward, 4);      // f_code[0][0]
  w.Put(forward, 4);      // f_code[0][1]
  w.Put(backward, 4);     // f_code[1][0]
  w.Put(backward, 4);     // f_code[1][1]
  // Tied to the block coding: 10-bit precision is why the DC coefficient is halved there and why
  // the DC predictors start at 512.
  w.Put(2, 2);            // intra_dc_precision (10 bits)
  w.Put(3, 2);            // picture_structure (frame picture)
  w.Put(1, 1);            // top_field_first
  // With 0 here, the macroblocks must carry dct_type or frame_motion_type, which CodeSlice writes;
  // setting it to 1 would mean dropping those bits.
  w.Put(0, 1);            // frame_pred_frame_dct
  w.Put(0, 1);            // concealment_motion_vectors
  // Selects the non-linear scale, so quantiser codes must be looked up in
  // kNonLinearQuantiserScale.
  w.Put(1, 1);            // q_scale_type (non-linear)
  w.Put(0, 1);            // intra_vlc_format
  w.Put(0, 1);            // alternate_scan (zig-zag)
  w.Put(0, 1);            // repeat_first_field
  w.Put(0, 1);            // chroma_420_type
  w.Put(0, 1);            // progressive_frame
  w.Put(0, 1);            // composite_display_flag
}

void WriteSequenceEndCode(BitWriter& w) {
  w.Align();
  w.Put(0x000001B7, 32);  // sequence_end_code
}

enum class MacroblockMode { kIntra, kForwardNotCoded, kBackwardNotCoded };

MacroblockMode ModeOf(PictureType codingType, int k, int column, bool refresh) {
  if (codingType == PictureType::I || refresh || column == 0) return MacroblockMode::kIntra;
  if (codingType == PictureType::B && k < 3) return MacroblockMode::kBackwardNotCoded;
  return MacroblockMode::kForwardNotCoded;
}

// Zero is handled apart because __builtin_clz(0) is undefined. BitLength(5) is 3.
inline int BitLength(unsigned value) { return value == 0 ? 0 : 32 - __builtin_clz(value); }

// dct_dc_size and dct_dc_differential; returns false for a difference no
// size can hold.
inline bool PutDcDifference(BitWriter& w, int diff, const VlcCode* dcSizeTable) {
  const unsigned magnitude = static_cast<unsigned>(diff < 0 ? -diff : diff);
  const bool fits = magnitude <= 2047;
  // A difference that does not fit is still written with size 11 and its low bits, so the code
  // stays well formed while the caller learns of the fault.
  const int size = fits ? BitLength(magnitude) : 11;
  const VlcCode& vlc = dcSizeTable[size];
  if (size == 0) {
    w.Put(vlc.code, vlc.length);  // dct_dc_size
  } else {
    // Negative differences are stored as diff + 2^size - 1, so the top bit tells the sign: with
    // size 2, 3 becomes 11 and -3 becomes 00.
    const unsigned differential = static_cast<unsigned>(diff < 0 ? diff + (1 << size) - 1 : diff) & ((1u << size) - 1);
    w.Put((vlc.code << size) | differential, vlc.length + size);  // dct_dc_size, dct_dc_differential
  }
  return fits;
}

template <class Writer>
inline void PutEscape(Writer& w, int run, int level) {
  // escape code, run [6], signed_level [12]
  w.Put((kDctEscape.code << 18) | (static_cast<uint32_t>(run) << 12) | (static_cast<uint32_t>(level) & 0xFFF),
        kDctEscape.length + 18);
}

}  // namespace

// Per attempt: the quantiser of the current q and intra matrix, in raster
// order like the coefficients.
struct Mpeg2StillEncoder::Quantiser {
  int quantiserScale = 1;
  const std::array<uint8_t, 64>* matrix = nullptr;
  // A coefficient quantises to a non-zero level iff |F| > thresholdBelow.
  alignas(16) int16_t thresholdBelow[64];
  // level = (16 |F| * reciprocal) >> 32, exact for |F| < 4096.
  uint64_t reciprocal[64];

  // Keeps a pointer to intraMatrix, which must outlive this object, and uses q directly as a table
  // index.
  Quantiser(int q, const std::array<uint8_t, 64>& intraMatrix) : quantiserScale(kNonLinearQuantiserScale[q]) {
    matrix = &intraMatrix;
    for (int i = 0; i < 64; ++i) {
      const uint64_t divisor = static_cast<uint64_t>(intraMatrix[i]) * quantiserScale;
      // The level is 16|F| / divisor rounded down, so it is non-zero from |F| = ceil(divisor / 16)
      // on. For a divisor of 100 the threshold is 6: |F| = 7 gives 112 / 100 = 1, while 6 gives 96
      // / 100 = 0.
      thresholdBelow[i] = static_cast<int16_t>((divisor + 15) / 16 - 1);
      // The reciprocal is rounded up so that exact multiples do not fall one short. For a divisor
      // of 100 it is 42949673, and |F| = 25 gives (400 * 42949673) >> 32 = 4; rounded down it
      // would give 3.
      reciprocal[i] = ((uint64_t{1} << 32) + divisor - 1) / divisor;
    }
  }
};

namespace {

// Raster-order bit masks to scan-order ones: entry [n][v] has the scan bits
// of the raster positions 4n .. 4n + 3 whose bits are set in v.
struct ScanMaskTable {
  uint64_t bits[16][16];
  constexpr ScanMaskTable() : bits{} {
    int scanOf[64] = {};
    // Inverts kZigzagScan, which maps a scan position to its raster position.
    for (int j = 0; j < 64; ++j) scanOf[kZigzagScan[j]] = j;
    for (int n = 0; n < 16; ++n)
      for (int v = 0; v < 16; ++v)
        for (int b = 0; b < 4; ++b)
          if (v & (1 << b)) bits[n][v] |= uint64_t{1} << scanOf[4 * n + b];
  }
};
constexpr ScanMaskTable kScanMask;

// Looks up 16 groups of 4 bits and joins the results, instead of moving up to 64 bits one by one.
// Raster bit 8, the first of row 1, is group 2 with value 1 and becomes scan bit 2.
inline uint64_t ToScanOrder(uint64_t rasterMask) {
  uint64_t scan = 0;
  for (int n = 0; n < 16; ++n) scan |= kScanMask.bits[n][(rasterMask >> (4 * n)) & 15];
  return scan;
}

}  // namespace

// The coefficient store holds 6 blocks of 64 values per macroblock, allocated once and overwritten
// by each load.
Mpeg2StillEncoder::Mpeg2StillEncoder(TraceSink* trace, Mpeg2EncoderConfig config)
    : trace_(trace),
      config_(config),
      runLevel_(BuildRunLevelTable()),
      coefficients_(static_cast<std::size_t>(kMacroblocksAcross) * kMacroblocksDown * 6 * 64) {}

namespace {

// The one sample (Y, Cb, Cr) of a frame of a single colour, or none.
std::optional<std::array<int16_t, 3>> UniformSample(const SampleFrame& frame) {
  const int16_t* first = frame.Row(0);
  for (int x = 1; x < kFrameWidth; ++x)
    if (std::memcmp(first + 3 * x, first, 3 * sizeof(int16_t)) != 0) return std::nullopt;
  // Row 0 is known to be one colour by now, so comparing whole rows with it is enough. The search
  // ends at the first difference.
  for (int y = 1; y < kFrameHeight; ++y)
    if (std::memcmp(frame.Row(y), first, SampleFrame::kStride * sizeof(int16_t)) != 0) return std::nullopt;
  return std::array<int16_t, 3>{first[0], first[1], first[2]};
}

}  // namespace

void Mpeg2StillEncoder::LoadFrame(const SampleFrame& frame) {
  // A frame of one colour throughout, the colour of the frame loaded, has
  // its coefficients and kept slices already (the chapters of a plain-colour
  // main feature).
  const std::optional<std::array<int16_t, 3>> uniform = UniformSample(frame);
  // The comparison needs a colour on both sides: a frame of several colours leaves loadedUniform_
  // empty and is transformed on each load.
  if (uniform && loadedUniform_ == uniform) return;
  // Kept slices were coded from the old coefficients and would put the previous picture into the
  // stream.
  codedSlices_.clear();
  loadedUniform_ = uniform;
  // Macroblock rows on the pool's threads.
  ParallelFor(config_.pool, kMacroblocksDown, [&](int m) { TransformMacroblockRow(m, frame.Row(16 * m)); });
}

void Mpeg2StillEncoder::LoadFrameBands(const std::function<void(int y0, int16_t* rows)>& fill) {
  codedSlices_.clear();
  // The colour of the bands is not examined, so the next LoadFrame must not mistake its frame for
  // one already loaded.
  loadedUniform_.reset();
  // fill runs on the pool's threads, possibly for several bands at once, and has to write the
  // whole band because the array starts uninitialised.
  ParallelFor(config_.pool, kMacroblocksDown, [&](int m) {
    std::array<int16_t, kBandRows * SampleFrame::kStride> band;
    fill(kBandRows * m, band.data());
    TransformMacroblockRow(m, band.data());
  });
}

// Luminance block b: pixels 16c + 8(b mod 2) .., rows 16m + 8(b div 2) ..;
// chroma: every second pixel of every second row from the top-left one.
void Mpeg2StillEncoder::TransformMacroblockRow(int m, const int16_t* rows) {
  // Each macroblock row writes its own stretch of coefficients_, so rows can run in parallel
  // without locking. Samples are interleaved Y, Cb, Cr, which makes a pixel 3 values wide.
  constexpr std::ptrdiff_t kRow = static_cast<std::ptrdiff_t>(SampleFrame::kStride);
  auto dct = config_.reference ? ForwardDctReference : ForwardDct;
  for (int c = 0; c < kMacroblocksAcross; ++c) {
    int16_t* out = coefficients_.data() + (static_cast<std::size_t>(m) * kMacroblocksAcross + c) * 6 * 64;
    const int16_t* y0 = rows + 3 * 16 * c;
    dct(y0, kRow, 3, out);
    dct(y0 + 3 * 8, kRow, 3, out + 64);
    dct(y0 + 8 * kRow, kRow, 3, out + 128);
    dct(y0 + 8 * kRow + 3 * 8, kRow, 3, out + 192);
    // Doubling both the row stride and the pixel step makes one 8x8 block span the whole 16x16
    // macroblock, with + 1 selecting Cb and + 2 Cr.
    dct(y0 + 1, 2 * kRow, 6, out + 256);
    dct(y0 + 2, 2 * kRow, 6, out + 320);
  }
}

// The plain form of intra block coding: it quantises all coefficients into scan order and then
// walks them. CodeIntraBlock has to produce the same bits.
void Mpeg2StillEncoder::CodeIntraBlockReference(BitWriter& w, const int16_t* f, int& predictor,
                                                const VlcCode* dcSizeTable, const Quantiser& quantiser,
                                                SliceResult& result) const {
  int qf[64] = {};
  qf[0] = f[0] / 2;
  for (int i = 1; i < 64; ++i) {
    int scan = 0;
    while (kZigzagScan[scan] != i) ++scan;
    // Equals 16F / (matrix * scale), and integer division truncates toward zero. The fast version
    // gets the same by working on the magnitude and restoring the sign afterwards.
    qf[scan] = (32 * f[i]) / (2 * (*quantiser.matrix)[i] * quantiser.quantiserScale);
  }
  const int diff = qf[0] - predictor;
  predictor = qf[0];
  if (!PutDcDifference(w, diff, dcSizeTable)) {
    result.overflow = true;
    ++result.dcFaults;
  }
  int run = 0;
  for (int j = 1; j < 64; ++j) {
    const int level = qf[j];
    if (level == 0) {
      ++run;
      continue;
    }
    const int magnitude = level < 0 ? -level : level;
    if (run < RunLevelTable::kRuns && magnitude < RunLevelTable::kLevels && runLevel_.At(run, magnitude).length) {
      const VlcCode& vlc = runLevel_.At(run, magnitude);
      // The table's codes leave their lowest bit 0 for the sign, 1 meaning negative.
      w.Put(vlc.code | (level < 0 ? 1 : 0), vlc.length);
    } else {
      PutEscape(w, run, level);
      if (magnitude > 2047) result.overflow = true;
    }
    run = 0;
  }
  w.Put(kEndOfBlock.code, kEndOfBlock.length);
}

void Mpeg2StillEncoder::CodeIntraBlock(BitWriter& w, const int16_t* f, int& predictor, const VlcCode* dcSizeTable,
                                       const Quantiser& quantiser, SliceResult& result) const {
  const int dc = f[0] / 2;
  if (!PutDcDifference(w, dc - predictor, dcSizeTable)) {
    result.overflow = true;
    ++result.dcFaults;
  }
  predictor = dc;

  // Raster positions whose level is not zero, then as scan positions.
  uint64_t raster = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 8; i += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 8 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 8 * i + 8));
    const __m128i absA = _mm_max_epi16(a, _mm_sub_epi16(zero, a));
    const __m128i absB = _mm_max_epi16(b, _mm_sub_epi16(zero, b));
    const __m128i ta = _mm_load_si128(reinterpret_cast<const __m128i*>(quantiser.thresholdBelow + 8 * i));
    const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(quantiser.thresholdBelow + 8 * i + 8));
    const __m128i packed = _mm_packs_epi16(_mm_cmpgt_epi16(absA, ta), _mm_cmpgt_epi16(absB, tb));
    raster |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(packed))) << (8 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const int magnitude = f[i] < 0 ? -f[i] : f[i];
    if (magnitude > quantiser.thresholdBelow[i]) raster |= uint64_t{1} << i;
  }
#endif
  const uint64_t levels = ToScanOrder(raster & ~uint64_t{1});

  // Where the block's codes surely fit (the writer's check left out), and
  // where they may not.
  auto codeLevels = [&](auto& out) {
    uint64_t mask = levels;
    int last = 0;
    while (mask) {
      const int j = __builtin_ctzll(mask);
      mask &= mask - 1;
      const int run = j - last - 1;
      last = j;
      const int i = kZigzagScan[j];
      const int coefficient = f[i];
      const uint32_t magnitude = static_cast<uint32_t>(coefficient < 0 ? -coefficient : coefficient);
      const int level = static_cast<int>((static_cast<uint64_t>(magnitude * 16) * quantiser.reciprocal[i]) >> 32);
      if (run < RunLevelTable::kRuns && level < RunLevelTable::kLevels) {
        const VlcCode& vlc = runLevel_.At(run, level);
        if (vlc.length) {
          out.Put(vlc.code | (coefficient < 0 ? 1 : 0), vlc.length);
          continue;
        }
      }
      PutEscape(out, run, coefficient < 0 ? -level : level);
      if (level > 2047) result.overflow = true;
    }
    out.Put(kEndOfBlock.code, kEndOfBlock.length);
  };
  // 63 codes of at most 24 bits (an escape) and the end of the block.
  constexpr uint64_t kAcBitsAtMost = 63 * 24 + 4;
  if (w.Fits(kAcBitsAtMost)) {
    BitWriter::Run fitting(w);
    codeLevels(fitting);
  } else {
    codeLevels(w);
  }
}

// Writes one macroblock row as a slice. It depends on nothing from the slices before it, which is
// what lets slices be coded in parallel or copied from an earlier picture.
void Mpeg2StillEncoder::CodeSlice(BitWriter& w, int row, int k, bool refresh, int q, const Quantiser& quantiser,
                                  SliceResult& result) const {
  const PictureType codingType = kGopPattern[k].codingType;
  w.Align();
  // Slice start codes count rows from 1: row 0 gets 0x00000101.
  w.Put(0x00000100 + row + 1, 32);                 // slice_start_code
  w.Put(q, 5);                                     // quantiser_scale_code
  w.Put(1, 1);                                     // intra_slice_flag
  w.Put(codingType == PictureType::I ? 1 : 0, 1);  // intra_slice
  w.Put(0, 7);                                     // reserved_bits
  w.Put(0, 1);                                     // extra_bit_slice

  const VlcCode intraType = MacroblockTypeVlc(codingType, kMacroblockIntra);
  const VlcCode forwardType = MacroblockTypeVlc(codingType, kMacroblockMotionForward);
  const VlcCode backwardType = MacroblockTypeVlc(codingType, kMacroblockMotionBackward);
  // An increment of 1 throughout: no macroblock is skipped, even where nothing changes.
  const VlcCode& increment = kMacroblockAddressIncrement[1];
  // Non-intra macroblocks would reset these, but no intra one follows them here: a slice is intra
  // throughout or only in column 0.
  int predictor[3] = {512, 512, 512};  // dct_dc_pred for Y, Cb, Cr
  for (int c = 0; c < kMacroblocksAcross; ++c) {
    const uint64_t start = w.position();
    w.Put(increment.code, increment.length);  // macroblock_address_increment
    const MacroblockMode mode = ModeOf(codingType, k, c, refresh);
    if (mode == MacroblockMode::kIntra) {
      w.Put((intraType.code << 1) | 0, intraType.length + 1);  // macroblock_type, dct_type 0 (frame DCT)
      for (int b = 0; b < 6; ++b) {
        const int16_t* f = BlockCoefficients(row, c, b);
        const VlcCode* dcTable = b < 4 ? kDctDcSizeLuminance.data() : kDctDcSizeChrominance.data();
        // The four luminance blocks share predictor 0; blocks 4 and 5 use 1 and 2.
        int& pred = predictor[b < 4 ? 0 : b - 3];
        if (config_.reference)
          CodeIntraBlockReference(w, f, pred, dcTable, quantiser, result);
        else
          CodeIntraBlock(w, f, pred, dcTable, quantiser, result);
      }
    } else {
      const VlcCode& type = mode == MacroblockMode::kForwardNotCoded ? forwardType : backwardType;
      w.Put(type.code, type.length);  // macroblock_type
      w.Put(0b10, 2);                 // frame_motion_type (frame prediction)
      // A motion_code of 0 means no change from the predicted vector. That prediction is zero at
      // the slice start and after the intra macroblock in column 0, so the vector stays zero along
      // the row.
      w.Put(1, 1);                    // motion_code[r][s][0] = 0
      w.Put(1, 1);                    // motion_code[r][s][1] = 0
    }
    result.maxMacroblockBits = std::max(result.maxMacroblockBits, static_cast<int>(w.position() - start));
  }
}

bool Mpeg2StillEncoder::SurelyRejected(uint64_t bits, const SliceResult& result) const {
  // The picture's headers and alignment only add to the slices' bits.
  return bits > kPictureBitLimit || result.overflow ||
         (options_.strictBitLimit == 1 && result.maxMacroblockBits > kMacroblockBitLimit);
}

void Mpeg2StillEncoder::CodePictureSlices(BitWriter& w, int k, bool refresh, int q, bool stopRejected,
                                          SliceResult& result) {
  if (!config_.reuseSlices || config_.reference) {
    CodePictureSlicesAnew(w, k, refresh, q, stopRejected, result);
    return;
  }
  const PictureType codingType = kGopPattern[k].codingType;
  SliceKey key;
  key.codingType = codingType;
  key.allIntra = codingType == PictureType::I || refresh;
  key.backward = !key.allIntra && codingType == PictureType::B && k < 3;
  key.q = q;
  // Slices start byte-aligned (the first one aligns the writer itself).
  w.Align();
  const uint64_t start = w.position();
  for (const CodedSlices& kept : codedSlices_) {
    // A copy that would not fit leaves it to the coding to run out of room.
    if (!(kept.key == key) || start + kept.bits > w.capacityBits()) continue;
    uint8_t* target = w.buffer() + start / 8;
    for (std::size_t i = 0; i < kept.bytes.size(); ++i) target[i] |= kept.bytes[i];
    w.SetPosition(start + kept.bits);
    result = kept.result;
    return;
  }
  CodePictureSlicesAnew(w, k, refresh, q, stopRejected, result);
  // Slices that ran out of room depend on where they were written.
  if (w.exhausted() || result.overflow || result.stopped) return;
  w.Flush();
  if (codedSlices_.size() >= kKeptSliceSets) codedSlices_.erase(codedSlices_.begin());
  CodedSlices& kept = codedSlices_.emplace_back();
  kept.key = key;
  kept.bits = w.position() - start;
  const uint8_t* from = w.buffer() + start / 8;
  kept.bytes.assign(from, from + (kept.bits + 7) / 8);
  kept.result = result;
}

void Mpeg2StillEncoder::CodePictureSlicesAnew(BitWriter& w, int k, bool refresh, int q, bool stopRejected,
                                              SliceResult& result) {
  const Quantiser quantiser(q, IntraMatrixForTendency(options_.qualityTendency));
  const int groups = config_.pool ? std::min(kSliceGroups, config_.pool->threadCount()) : 1;
  if (groups <= 1) {
    const uint64_t start = w.position();
    for (int row = 0; row < kMacroblocksDown; ++row) {
      CodeSlice(w, row, k, refresh, q, quantiser, result);
      if (stopRejected && SurelyRejected(w.position() - start, result)) {
        result.stopped = true;
        return;
      }
    }
    return;
  }
  // Every slice starts byte-aligned with its own predictors, so groups of
  // slices coded apart and joined byte by byte give the same stream.
  w.Align();
  const std::size_t scratchSize = GopStream::kCapacity;
  // Zeroed by calloc, so that only the pages written are ever touched.
  while (sliceBuffers_.size() < static_cast<std::size_t>(groups))
    sliceBuffers_.emplace_back(static_cast<uint8_t*>(std::calloc(scratchSize + BitWriter::kSlackBytes, 1)));
  for (const auto& buffer : sliceBuffers_)
    if (!buffer) throw std::bad_alloc();
  std::vector<SliceResult> results(groups);
  std::vector<uint64_t> bits(groups);
  std::vector<char> exhausted(groups);
  // Bits of the slices coded so far in all groups, for an attempt that may
  // stop once it is sure to be rejected.
  std::atomic<uint64_t> counted{0};
  std::atomic<bool> stop{false};
  auto codeGroup = [&](int g) {
    BitWriter gw(sliceBuffers_[g].get(), scratchSize);
    for (int row = g * kMacroblocksDown / groups; row < (g + 1) * kMacroblocksDown / groups; ++row) {
      if (stopRejected && stop.load(std::memory_order_relaxed)) break;
      const uint64_t before = gw.position();
      CodeSlice(gw, row, k, refresh, q, quantiser, results[g]);
      if (!stopRejected) continue;
      const uint64_t sum =
          counted.fetch_add(gw.position() - before, std::memory_order_relaxed) + gw.position() - before;
      if (SurelyRejected(sum, results[g])) stop.store(true, std::memory_order_relaxed);
    }
    gw.Flush();
    bits[g] = gw.position();
    exhausted[g] = gw.exhausted();
  };
  config_.pool->ParallelFor(groups, codeGroup);

  if (stop.load()) {
    for (int g = 0; g < groups; ++g)
      std::fill(sliceBuffers_[g].get(), sliceBuffers_[g].get() + static_cast<std::size_t>((bits[g] + 7) / 8),
                uint8_t{0});
    result.stopped = true;
    return;
  }
  for (int g = 0; g < groups; ++g) {
    w.Align();
    const std::size_t bytes = static_cast<std::size_t>((bits[g] + 7) / 8);
    const std::size_t at = static_cast<std::size_t>(w.position() / 8);
    if (exhausted[g] || at + bytes > scratchSize) {
      result.overflow = true;
    } else {
      uint8_t* target = w.buffer() + at;
      for (std::size_t i = 0; i < bytes; ++i) target[i] |= sliceBuffers_[g][i];
      w.SetPosition(w.position() + bits[g]);
    }
    std::fill(sliceBuffers_[g].get(), sliceBuffers_[g].get() + bytes, uint8_t{0});
    result.maxMacroblockBits = std::max(result.maxMacroblockBits, results[g].maxMacroblockBits);
    result.overflow = result.overflow || results[g].overflow;
    result.dcFaults += results[g].dcFaults;
  }
}

uint8_t* AttemptBuffers::Take() {
  std::lock_guard lock(mutex_);
  if (!idle_.empty()) {
    uint8_t* buffer = idle_.back();
    idle_.pop_back();
    return buffer;
  }
  // Zeroed by calloc, so that only the pages written are ever touched.
  std::unique_ptr<uint8_t[], FreeBuffer> made(
      static_cast<uint8_t*>(std::calloc(GopStream::kCapacity + BitWriter::kSlackBytes, 1)));
  if (!made) throw std::bad_alloc();
  made_.push_back(std::move(made));
  return made_.back().get();
}

void AttemptBuffers::Return(uint8_t* buffer, uint64_t bits) {
  // Whole words: the writer ORs eight bytes at a time.
  std::fill(buffer, buffer + std::min<std::size_t>((bits + 63) / 64 * 8, GopStream::kCapacity), uint8_t{0});
  std::lock_guard lock(mutex_);
  idle_.push_back(buffer);
}

Mpeg2StillEncoder::Attempt Mpeg2StillEncoder::CodeLowestAccepted(int k, bool refresh, int q, uint64_t headerBits) {
  const int count = 31 - q + 1;
  std::vector<Attempt> attempts(static_cast<std::size_t>(count));
  std::atomic<int> lowestAccepted{32};
  const std::array<uint8_t, 64>& matrix = IntraMatrixForTendency(options_.qualityTendency);
  // The loop begins its bodies in order, so on a busy pool the quantisers
  // are tried one after another and none past the accepted one is begun.
  config_.pool->ParallelFor(count, [&](int i) {
    Attempt& attempt = attempts[static_cast<std::size_t>(i)];
    attempt.q = q + i;
    if (lowestAccepted.load() < attempt.q) return;
    attempt.buffer = Buffers().Take();
    const Quantiser quantiser(attempt.q, matrix);
    BitWriter w(attempt.buffer, GopStream::kCapacity);
    bool stopped = false;
    for (int row = 0; row < kMacroblocksDown && !stopped; ++row) {
      CodeSlice(w, row, k, refresh, attempt.q, quantiser, attempt.result);
      stopped = lowestAccepted.load(std::memory_order_relaxed) < attempt.q ||
                (attempt.q < 31 && SurelyRejected(headerBits + w.position(), attempt.result));
    }
    w.Flush();
    attempt.bits = w.position();
    attempt.exhausted = w.exhausted();
    attempt.result.stopped = stopped;
    // As the picture would end: its slices, then Align.
    const uint64_t pictureBits = headerBits + (attempt.bits + 7) / 8 * 8;
    const bool accepted = attempt.q == 31 || (!stopped && !attempt.exhausted && pictureBits <= kPictureBitLimit &&
                                              !SurelyRejected(attempt.bits, attempt.result));
    if (!accepted) return;
    int lowest = lowestAccepted.load();
    while (attempt.q < lowest && !lowestAccepted.compare_exchange_weak(lowest, attempt.q)) {
    }
  });
  const int chosen = lowestAccepted.load() - q;
  for (int i = 0; i < count; ++i)
    if (i != chosen && attempts[static_cast<std::size_t>(i)].buffer)
      Buffers().Return(attempts[static_cast<std::size_t>(i)].buffer, attempts[static_cast<std::size_t>(i)].bits);
  return attempts[static_cast<std::size_t>(chosen)];
}

void Mpeg2StillEncoder::EncodeGop(int aspect, int pictureCount, bool endSequence, int& q, GopStream& stream) {
  aspect = aspect == Aspect16x9 ? Aspect16x9 : Aspect4x3;
  pictureCount = pictureCount == kGopPictureCount ? kGopPictureCount : 1;
  q = std::clamp(q, 1, 31);
  stream.Clear();
  stream.pictureCount = pictureCount;
  reports_.assign(pictureCount, PictureReport{});

  BitWriter w(stream.bytes.data(), GopStream::kCapacity);
  auto markDirty = [&] {
    stream.dirtyBytes = std::max(stream.dirtyBytes, static_cast<std::size_t>((w.position() + 7) / 8));
  };
  WriteSequenceHeader(w, aspect);
  WriteSequenceExtension(w);
  WriteGopHeader(w);

  // Without a trace no one sees a rejected attempt whole: it may stop
  // early, and after two with idle workers the next quantisers are tried
  // at once.
  const bool untraced = trace_ == nullptr;
  const bool speculate = untraced && config_.pool && config_.pool->threadCount() > 1 && !config_.reference;
  bool refresh = false;
  for (int k = 0; k < pictureCount; ++k) {
    const GopPicture& picture = kGopPattern[k];
    PictureReport& report = reports_[k];
    report.codingType = picture.codingType;
    report.refresh = refresh && picture.codingType != PictureType::I;
    w.Align();
    const uint64_t start = w.position();
    stream.pictureOffset[k] = static_cast<uint32_t>(start / 8);
    for (;;) {
      ++report.attempts;
      SliceResult result;
      WritePictureHeader(w, picture);
      WritePictureCodingExtension(w, picture.codingType);
      CodePictureSlices(w, k, refresh, q, untraced && q < 31, result);
      w.Align();
      markDirty();
      if (w.exhausted()) result.overflow = true;
      if (!result.stopped) {
        for (int i = 0; i < result.dcFaults; ++i)
          TraceLine(trace_, "Block DC\x88\xd9\x8f\xed\n");  // "Block DC異常" in CP932
        const uint64_t bits = w.position() - start;
        report.quantiserScaleCode = q;
        report.bits = bits;
        report.maxMacroblockBits = result.maxMacroblockBits;
        report.overflow = result.overflow;
        const bool accepted = bits <= kPictureBitLimit &&
                              (options_.strictBitLimit != 1 || result.maxMacroblockBits <= kMacroblockBitLimit) &&
                              !result.overflow;
        if (accepted) break;
        TraceLine(trace_, "Bit Rate Over %d, MB_BitsMax=%d, OverFlow=%d, Quantiser_scale_code=%d\n",
                  static_cast<int>(bits), result.maxMacroblockBits, result.overflow ? 1 : 0, q);
        if (q >= 31) break;
      }
      ++q;
      const uint64_t end = w.position();
      w.SetPosition(start);  // the held-back bits go in first, then the picture is cleared
      std::fill(stream.bytes.begin() + static_cast<std::ptrdiff_t>(start / 8),
                stream.bytes.begin() + static_cast<std::ptrdiff_t>(end / 8), uint8_t{0});
      // Most pictures that fail once fit at the next step, which the slice
      // groups code soonest; the ones after it are tried at once only when
      // that one fails too.
      if (!speculate || report.attempts < 2) continue;

      WritePictureHeader(w, picture);
      WritePictureCodingExtension(w, picture.codingType);
      w.Align();
      const uint64_t slicesStart = w.position();
      Attempt best = CodeLowestAccepted(k, refresh, q, slicesStart - start);
      report.attempts += best.q - q + 1;
      q = best.q;
      const std::size_t bytes = static_cast<std::size_t>((best.bits + 7) / 8);
      const std::size_t at = static_cast<std::size_t>(slicesStart / 8);
      SliceResult chosen = best.result;
      if (best.exhausted || at + bytes > GopStream::kCapacity) {
        // Slices that do not fit into what is left of the stream are coded
        // there, so that the writer drops what it would have dropped.
        chosen = SliceResult{};
        CodePictureSlices(w, k, refresh, q, false, chosen);
      } else {
        uint8_t* target = stream.bytes.data() + at;
        for (std::size_t i = 0; i < bytes; ++i) target[i] |= best.buffer[i];
        w.SetPosition(slicesStart + best.bits);
      }
      Buffers().Return(best.buffer, best.bits);
      w.Align();
      markDirty();
      if (w.exhausted()) chosen.overflow = true;
      report.quantiserScaleCode = q;
      report.bits = w.position() - start;
      report.maxMacroblockBits = chosen.maxMacroblockBits;
      report.overflow = chosen.overflow;
      break;
    }
    const uint64_t position = w.position();
    refresh = static_cast<uint64_t>(k + 1) * kRefreshBitsPerPicture > position;
    if (refresh) TraceLine(trace_, "Bit Rate Under %d, Picture=%d\n", static_cast<int>(position / (k + 1)), k);
  }
  if (endSequence) WriteSequenceEndCode(w);
  w.Align();
  markDirty();
  stream.bitPosition = w.position();
}

// Builds an encoder for a single GOP. Its coefficients and kept slices are lost on return, so
// coding several GOPs of one frame is cheaper with an encoder that is kept.
void EncodeGop(const SampleFrame& frame, int aspect, int pictureCount, bool endSequence, int& q,
               const EncodeOptions& options, TraceSink* trace, GopStream& stream) {
  Mpeg2StillEncoder encoder(trace);
  encoder.SetOptions(options);
  encoder.LoadFrame(frame);
  encoder.EncodeGop(aspect, pictureCount, endSequence, q, stream);
}

}  // namespace brambling

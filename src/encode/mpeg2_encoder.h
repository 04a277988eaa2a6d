// The MPEG-2 still encoder: one SampleFrame into one GOP of MPEG-2 video
// (Main Profile at Main Level, 720 x 480, 29.97 frames per second,
// interlaced frame pictures), either a single I picture or the fifteen
// pictures I B B P B B P B B P B B P B B that all repeat the I picture.
// Rate control re-encodes a picture with a coarser quantiser until it fits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/aspect_code.h"
#include "base/frame_buffers.h"
#include "base/trace_sink.h"
#include "encode/bit_writer.h"
#include "encode/mpeg2_tables.h"

namespace brambling {

struct Project;
class WorkerPool;  // platform/worker_pool.h

// The encode options the encoder reads (the Project's `pictureQuality`,
// `qualityTendency` and `strictBitLimit`).
struct EncodeOptions {
  int pictureQuality = 2;   // 2 high, 1 middle, 0 low
  int qualityTendency = 2;  // 2 sharp, 1 middle, 0 soft
  int strictBitLimit = 0;   // 1: no macroblock may take more than 4,608 bits
};

EncodeOptions EncodeOptionsOf(const Project& project);

// The quantiser_scale_code a new picture starts with: 12 low, 6 middle,
// 2 high (any other value is taken as high).
int StartingQuantiserScaleCode(int pictureQuality);

inline constexpr int kGopPictureCount = 15;
inline constexpr int kMacroblocksAcross = 45;
inline constexpr int kMacroblocksDown = 30;

// Limits of the rate control.
inline constexpr uint64_t kPictureBitLimit = 112 * 16384;   // the VBV buffer
inline constexpr int kMacroblockBitLimit = 4608;            // with strictBitLimit
inline constexpr uint64_t kRefreshBitsPerPicture = 169461;  // below this average, refresh

// picture_coding_type and temporal_reference of coded picture k.
struct GopPicture {
  PictureType codingType;
  int temporalReference;
};
extern const std::array<GopPicture, kGopPictureCount> kGopPattern;

// Zeroed memory from calloc, whose pages are only touched once written;
// elements made without a value are left as the allocation made them (zero).
// For buffers made once at their full size and never resized.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <class U>
  void construct(U*) {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  bool operator==(const ZeroedAllocator&) const = default;
};

// One GOP of video. The buffer must be zero where the encoder writes:
// EncodeGop clears what the previous GOP left before it starts, and Clear()
// does so for a consumer that wants the buffer clean at once.
struct GopStream {
  static constexpr std::size_t kCapacity = 4 * 1024 * 1024;

  std::vector<uint8_t, ZeroedAllocator<uint8_t>> bytes =
      std::vector<uint8_t, ZeroedAllocator<uint8_t>>(kCapacity + BitWriter::kSlackBytes);
  uint64_t bitPosition = 0;
  int pictureCount = 0;
  // Byte offset of picture k's (byte-aligned) picture start code.
  std::array<uint32_t, kGopPictureCount> pictureOffset{};

  std::size_t length() const { return static_cast<std::size_t>(bitPosition / 8); }
  const uint8_t* data() const { return bytes.data(); }
  void Clear();

  // Where the pictures lie, to put a GOP's bytes back as they were.
  struct Layout {
    uint64_t bitPosition = 0;
    int pictureCount = 0;
    std::array<uint32_t, kGopPictureCount> pictureOffset{};
  };
  Layout LayoutOf() const { return {bitPosition, pictureCount, pictureOffset}; }
  // A cleared stream made to hold bytes (a GOP's, whole) laid out so.
  void Restore(const std::vector<uint8_t>& gopBytes, const Layout& layout);

  // Bytes that may be non-zero (highest position written, rounded up).
  std::size_t dirtyBytes = 0;
};

// What the rate control did with one picture of the last GOP.
struct PictureReport {
  PictureType codingType = PictureType::I;
  int quantiserScaleCode = 0;  // the one the picture was accepted with
  int attempts = 0;
  bool refresh = false;  // coded entirely intra because the GOP ran small
  uint64_t bits = 0;
  int maxMacroblockBits = 0;
  bool overflow = false;
};

// Zero buffers of GopStream::kCapacity bytes (and the writer's slack) for
// attempts coded apart from the stream, shared by the encoders that run at
// once: as many are made as attempts ran at the same time. Thread-safe.
class AttemptBuffers {
 public:
  uint8_t* Take();
  // Given back zeroed: the writer wrote `bits` bits from its start.
  void Return(uint8_t* buffer, uint64_t bits);

 private:
  struct FreeBuffer {
    void operator()(uint8_t* buffer) const { std::free(buffer); }
  };
  std::mutex mutex_;
  std::vector<std::unique_ptr<uint8_t[], FreeBuffer>> made_;
  std::vector<uint8_t*> idle_;
};

struct Mpeg2EncoderConfig {
  // The plain reference path: reference DCT, quantiser with divisions, the
  // coefficient walk of every position. Gives the same bytes, only slower.
  bool reference = false;
  // The transform and groups of slices run on the pool's threads, as far as
  // they are idle; null codes on the calling thread alone. The output does
  // not depend on it.
  WorkerPool* pool = nullptr;
  // The slices of a picture of the loaded frame are kept per picture kind
  // and quantiser, and a picture coded the same way again copies them (the
  // pictures of a GOP and the GOPs of a main-feature chapter repeat). Off on
  // the reference path.
  bool reuseSlices = true;
  // Where attempts at several quantisers at once are coded; null: buffers
  // of the encoder's own.
  AttemptBuffers* attemptBuffers = nullptr;
};

class Mpeg2StillEncoder {
 public:
  explicit Mpeg2StillEncoder(TraceSink* trace = nullptr, Mpeg2EncoderConfig config = {});

  void SetOptions(const EncodeOptions& options) {
    options_ = options;
    codedSlices_.clear();
  }
  void SetTraceSink(TraceSink* trace) { trace_ = trace; }

  // Transforms the frame once; every EncodeGop until the next LoadFrame
  // codes this picture, so a re-encode costs only quantising and coding.
  void LoadFrame(const SampleFrame& frame);
  // The same made band by band, without a whole frame: fill(y0, rows)
  // writes frame rows y0 .. y0 + 15 into rows (SampleFrame::kStride samples
  // each); bands may be filled on several threads at once.
  static constexpr int kBandRows = 16;
  void LoadFrameBands(const std::function<void(int y0, int16_t* rows)>& fill);

  // Writes one GOP of the loaded frame. aspect 2 (4:3) or 3 (16:9);
  // pictureCount 1 or 15; endSequence appends sequence_end_code. q is the
  // quantiser_scale_code: the one to start with, and on return the one the
  // GOP ended with (it never goes down inside a GOP).
  void EncodeGop(int aspect, int pictureCount, bool endSequence, int& q, GopStream& stream);

  const std::vector<PictureReport>& lastReports() const { return reports_; }

 private:
  struct Quantiser;
  struct SliceResult {
    int maxMacroblockBits = 0;
    bool overflow = false;
    int dcFaults = 0;
    // Coding stopped once the attempt was sure to be rejected; the slices
    // are incomplete and nothing of them is in the stream.
    bool stopped = false;
  };

  // What the slices of a picture depend on besides the loaded frame and
  // the options.
  struct SliceKey {
    PictureType codingType = PictureType::I;
    bool allIntra = false;
    bool backward = false;  // B pictures before the first P: backward prediction
    int q = 0;
    bool operator==(const SliceKey&) const = default;
  };
  struct CodedSlices {
    SliceKey key;
    std::vector<uint8_t> bytes;  // from a byte boundary; bits beyond `bits` are 0
    uint64_t bits = 0;
    SliceResult result;
  };
  static constexpr std::size_t kKeptSliceSets = 8;
  // Groups of slices coded apart when a pool is there to share them.
  static constexpr int kSliceGroups = 4;

  void TransformMacroblockRow(int m, const int16_t* rows);
  // stopRejected: an attempt no one will see whole (no trace is written,
  // and a larger q is left to try) may stop as soon as it must be rejected.
  void CodePictureSlices(BitWriter& writer, int k, bool refresh, int q, bool stopRejected, SliceResult& result);
  void CodePictureSlicesAnew(BitWriter& writer, int k, bool refresh, int q, bool stopRejected, SliceResult& result);
  // Whether slices of `bits` bits in all with that result make the picture
  // one the rate control rejects whatever follows.
  bool SurelyRejected(uint64_t bits, const SliceResult& result) const;
  // The slices of one picture at the quantiser the rate control accepts,
  // coded into a buffer of their own.
  struct Attempt {
    int q = 0;
    SliceResult result;
    uint64_t bits = 0;  // of the slices, from a byte boundary
    bool exhausted = false;
    uint8_t* buffer = nullptr;
  };
  // Untraced, after q - 2 and q - 1 were rejected: the quantisers from q up are tried
  // at once on idle workers, each coded in a buffer of its own and stopped
  // once it must be rejected or a lower one was accepted; the lowest one
  // accepted is the rate control's own answer (31 is accepted whatever its
  // size). headerBits: the picture's bits before its slices.
  Attempt CodeLowestAccepted(int k, bool refresh, int q, uint64_t headerBits);
  AttemptBuffers& Buffers() { return config_.attemptBuffers ? *config_.attemptBuffers : ownAttemptBuffers_; }
  void CodeSlice(BitWriter& writer, int row, int k, bool refresh, int q, const Quantiser& quantiser,
                 SliceResult& result) const;
  void CodeIntraBlock(BitWriter& writer, const int16_t* coefficients, int& predictor, const VlcCode* dcSizeTable,
                      const Quantiser& quantiser, SliceResult& result) const;
  void CodeIntraBlockReference(BitWriter& writer, const int16_t* coefficients, int& predictor,
                               const VlcCode* dcSizeTable, const Quantiser& quantiser, SliceResult& result) const;
  const int16_t* BlockCoefficients(int row, int column, int block) const {
    return coefficients_.data() + ((static_cast<std::size_t>(row) * kMacroblocksAcross + column) * 6 + block) * 64;
  }

  TraceSink* trace_;
  Mpeg2EncoderConfig config_;
  EncodeOptions options_;
  RunLevelTable runLevel_;
  // F[v][u] of the 6 blocks of every macroblock, raster order.
  std::vector<int16_t> coefficients_;
  struct FreeBuffer {
    void operator()(uint8_t* buffer) const { std::free(buffer); }
  };
  std::vector<std::unique_ptr<uint8_t[], FreeBuffer>> sliceBuffers_;
  AttemptBuffers ownAttemptBuffers_;
  std::vector<PictureReport> reports_;
  std::vector<CodedSlices> codedSlices_;                 // of the loaded frame, oldest first
  std::optional<std::array<int16_t, 3>> loadedUniform_;  // the loaded frame's one colour
};

// One GOP of a frame in one call (transforms the frame each time).
void EncodeGop(const SampleFrame& frame, int aspect, int pictureCount, bool endSequence, int& q,
               const EncodeOptions& options, TraceSink* trace, GopStream& stream);

}  // namespace brambling

// Picture input: reads a BMP (a JPEG first becomes TMP_0001.bmp through the
// conversion module), pads it to the aspect with black, pre-shrinks large
// pictures, resamples to the target and leaves the TV border black.
#include "picture/picture_input.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "base/dos_path.h"
#include "platform/host_failure.h"
#include "platform/host_files.h"
#include "platform/jpeg_module.h"
#include "platform/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brambling {
namespace {

constexpr const char* kConvertedBitmapName = "TMP_0001.bmp";
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

struct SizeLimit {
  int width;
  int height;
};

SizeLimit SizeLimitOf(int aspectCode) {
  if (aspectCode == AspectSquare) return {2050, 2050};
  if (aspectCode == Aspect4x3) return {2400, 1800};
  return {2750, 1550};
}

uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ".JPG" in any letter case. The four bytes are ASCII, which no trail byte of
// a two-byte character before them can imitate ('.' is never a trail byte).
bool HasJpegExtension(std::string_view path) {
  if (path.size() < 4) return false;
  std::string_view ext = path.substr(path.size() - 4);
  return ext[0] == '.' && UpperAscii(ext[1]) == 'J' && UpperAscii(ext[2]) == 'P' && UpperAscii(ext[3]) == 'G';
}

// Bicubic convolution kernel of parameter -1.
float CubicWeight(float d) {
  d = std::fabs(d);
  if (d <= 1.0f) return d * d * d - 2.0f * d * d + 1.0f;
  if (d < 2.0f) return -d * d * d + 5.0f * d * d - 8.0f * d + 4.0f;
  return 0.0f;
}

struct SamplePosition {
  int whole;                  // x or y: source pixel
  int fraction;               // fx or fy: 1/256 pixel
  std::array<float, 4> taps;  // weights of pixels whole - 1 ... whole + 2
};

// Source positions in 1/256 pixel for every target index.
void PlaceSamples(int sourceSize, int targetSize, std::vector<SamplePosition>& positions) {
  positions.resize(targetSize);
  for (int i = 0; i < targetSize; ++i) {
    const int64_t at = static_cast<int64_t>(i) * sourceSize * 256 / targetSize;
    SamplePosition& p = positions[i];
    p.whole = static_cast<int>(at >> 8);
    p.fraction = static_cast<int>(at & 255);
    const float t = static_cast<float>(p.fraction) / 256.0f;
    for (int n = 0; n < 4; ++n) p.taps[n] = CubicWeight(static_cast<float>(n - 1) - t);
  }
}

// The 8-bit linear blend of pixel (x, y) and its right and lower
// neighbours, the last column and row standing in for the missing ones.
inline void BlendNearEdge(const PixelRows& src, int x, int fx, int y, int fy, uint8_t* out) {
  const uint8_t* row0 = src.Top(y);
  const uint8_t* row1 = src.Top(y == src.height - 1 ? y : y + 1);
  const bool lastColumn = x == src.width - 1;
  for (int c = 0; c < 3; ++c) {
    auto blend = [&](const uint8_t* row) {
      if (lastColumn) return row[x * 3 + c] * 256;
      return row[x * 3 + c] * (255 - fx) + row[(x + 1) * 3 + c] * fx;
    };
    out[c] = static_cast<uint8_t>((blend(row0) * (255 - fy) + blend(row1) * fy) >> 16);
  }
}

// Threads for the resampling of one picture.
int ResampleThreads() { return std::min(WorkerThreadCount(), 8); }

}  // namespace

void ResamplePictureReference(const PixelRows& src, const PixelRows& dst) {
  std::vector<SamplePosition> columns, rows;
  PlaceSamples(src.width, dst.width, columns);
  PlaceSamples(src.height, dst.height, rows);
  const int w = src.width;
  const int h = src.height;
  for (int j = 0; j < dst.height; ++j) {
    const SamplePosition& py = rows[j];
    const int y = py.whole;
    const int fy = py.fraction;
    uint8_t* out = dst.Top(j);
    for (int i = 0; i < dst.width; ++i, out += 3) {
      const SamplePosition& px = columns[i];
      const int x = px.whole;
      const int fx = px.fraction;
      if (x >= 2 && x <= w - 3 && y >= 2 && y <= h - 3) {
        float weight[4][4];
        for (int m = 0; m < 4; ++m)
          for (int n = 0; n < 4; ++n) weight[m][n] = px.taps[n] * py.taps[m];
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int m = 0; m < 4; ++m) {
          const uint8_t* p = src.Top(y - 1 + m) + (x - 1) * 3;
          for (int n = 0; n < 4; ++n, p += 3)
            for (int c = 0; c < 3; ++c) sum[c] += static_cast<float>(p[c]) * weight[m][n];
        }
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(sum[c]), 0, 255));
      } else {
        BlendNearEdge(src, x, fx, y, fy, out);
      }
    }
  }
}

#if defined(__SSE2__)

namespace {

// Source rows as floats (three channels a pixel and one spare value, so that
// four-lane loads stay inside), converted once each and kept for the taps of
// the target rows that reach them. Rows are asked for in rising order, at
// most four at a time.
class FloatRows {
 public:
  explicit FloatRows(const PixelRows& src)
      : src_(src), stride_(static_cast<std::size_t>(src.width) * 3 + 1), values_(kSlots * stride_, 0.0f) {
    tags_.fill(-1);
  }
  const float* Row(int y) {
    const std::size_t slot = static_cast<std::size_t>(y) & (kSlots - 1);
    float* row = values_.data() + slot * stride_;
    if (tags_[slot] != y) {
      const uint8_t* in = src_.Top(y);
      const std::size_t count = stride_ - 1;
      std::size_t i = 0;
      const __m128i zero = _mm_setzero_si128();
      for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
        _mm_storeu_ps(row + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
        _mm_storeu_ps(row + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
        _mm_storeu_ps(row + i + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
        _mm_storeu_ps(row + i + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
      }
      for (; i < count; ++i) row[i] = static_cast<float>(in[i]);
      tags_[slot] = y;
    }
    return row;
  }

 private:
  static constexpr std::size_t kSlots = 8;
  const PixelRows& src_;
  std::size_t stride_;
  std::vector<float> values_;
  std::array<int, kSlots> tags_;
};

// Target rows j0 .. j1 - 1. Each lane of the sum is one channel and adds its
// sixteen products in the reference's order (rows m, then columns n), the
// weight of a tap being the same float product px.taps[n] * py.taps[m].
void ResampleRows(const PixelRows& src, const PixelRows& dst, const std::vector<SamplePosition>& columns,
                  const std::vector<SamplePosition>& rows, int j0, int j1) {
  const int w = src.width;
  const int h = src.height;
  FloatRows floats(src);
  for (int j = j0; j < j1; ++j) {
    const SamplePosition& py = rows[j];
    const int y = py.whole;
    const int fy = py.fraction;
    uint8_t* out = dst.Top(j);
    if (y < 2 || y > h - 3) {
      for (int i = 0; i < dst.width; ++i, out += 3)
        BlendNearEdge(src, columns[i].whole, columns[i].fraction, y, fy, out);
      continue;
    }
    const float* r[4];
    __m128 rowTap[4];
    for (int m = 0; m < 4; ++m) {
      r[m] = floats.Row(y - 1 + m);
      rowTap[m] = _mm_set1_ps(py.taps[m]);
    }
    auto inside = [w](int x) { return x >= 2 && x <= w - 3; };
    auto sumOf = [&](const SamplePosition& px) {
      const __m128 columnTaps = _mm_loadu_ps(px.taps.data());
      __m128 sum = _mm_setzero_ps();
      for (int m = 0; m < 4; ++m) {
        const __m128 weight = _mm_mul_ps(columnTaps, rowTap[m]);
        const float* p = r[m] + (px.whole - 1) * 3;
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p), _mm_shuffle_ps(weight, weight, 0x00)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p + 3), _mm_shuffle_ps(weight, weight, 0x55)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p + 6), _mm_shuffle_ps(weight, weight, 0xAA)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p + 9), _mm_shuffle_ps(weight, weight, 0xFF)));
      }
      return sum;
    };
    // Truncation toward zero, then 0..255, as static_cast<int> and clamp.
    auto store = [](__m128i whole, uint8_t* to) {
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), _mm_setzero_si128());
      const uint32_t bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
      to[0] = static_cast<uint8_t>(bgr);
      to[1] = static_cast<uint8_t>(bgr >> 8);
      to[2] = static_cast<uint8_t>(bgr >> 16);
    };
    int i = 0;
    for (; i < dst.width; ++i, out += 3) {
      const SamplePosition& px = columns[i];
      if (!inside(px.whole)) {
        BlendNearEdge(src, px.whole, px.fraction, y, fy, out);
        continue;
      }
      // Two pixels at a time: their sums are independent, so they overlap.
      if (i + 1 < dst.width && inside(columns[i + 1].whole)) {
        const __m128 first = sumOf(px);
        const __m128 second = sumOf(columns[i + 1]);
        store(_mm_cvttps_epi32(first), out);
        store(_mm_cvttps_epi32(second), out + 3);
        ++i;
        out += 3;
        continue;
      }
      store(_mm_cvttps_epi32(sumOf(px)), out);
    }
  }
}

}  // namespace

void ResamplePicture(const PixelRows& src, const PixelRows& dst, int threads) {
  std::vector<SamplePosition> columns, rows;
  PlaceSamples(src.width, dst.width, columns);
  PlaceSamples(src.height, dst.height, rows);
  // Bands of at least 32 rows; each band converts its own source rows.
  const int bands = std::clamp(std::min(threads, dst.height / 32), 1, 64);
  if (bands == 1) {
    ResampleRows(src, dst, columns, rows, 0, dst.height);
    return;
  }
  std::vector<std::thread> workers;
  for (int b = 1; b < bands; ++b)
    workers.emplace_back(ResampleRows, std::cref(src), std::cref(dst), std::cref(columns), std::cref(rows),
                         b * dst.height / bands, (b + 1) * dst.height / bands);
  ResampleRows(src, dst, columns, rows, 0, dst.height / bands);
  for (std::thread& t : workers) t.join();
}

#else

void ResamplePicture(const PixelRows& src, const PixelRows& dst, int) { ResamplePictureReference(src, dst); }

#endif
PictureLoader::PictureLoader(const HostContext& host, const JpegModule* jpeg) : host_(host), jpeg_(jpeg) {}

int PictureLoader::LoadPicture(std::string_view dosPath, int targetWidth, int targetHeight, int aspectCode,
                               PictureBorder border, bool useCache, PageRaster& raster) {
  targetWidth = std::clamp(targetWidth, 1, kMaxPictureTarget);
  targetHeight = std::clamp(targetHeight, 1, kMaxPictureTarget);
  const std::optional<std::string> hostPath = FindPicture(dosPath);
  if (!hostPath) return kPictureMissing;
  const int64_t lastWrite = HostLastWriteTime(*hostPath).value_or(0);

  if (useCache && cache_.valid && cache_.path == dosPath && cache_.lastWrite == lastWrite &&
      cache_.targetWidth == targetWidth && cache_.targetHeight == targetHeight && cache_.aspectCode == aspectCode &&
      cache_.border.x == border.x && cache_.border.y == border.y) {
    raster = cache_.raster;
    return kPictureOk;
  }

  std::string bitmapPath = *hostPath;
  if (HasJpegExtension(dosPath)) {
    if (!jpeg_) return kPictureJpegFailed;
    bitmapPath = host_.SideFile(kConvertedBitmapName);
    if (jpeg_->JpegToBmp(*hostPath, bitmapPath) != 0) return kPictureJpegFailed;
  }
  if (int code = ReadBitmap(bitmapPath, aspectCode); code != kPictureOk) return code;
  FitToTarget(targetWidth, targetHeight, aspectCode, border, raster);

  if (useCache) {
    cache_.path.assign(dosPath);
    cache_.lastWrite = lastWrite;
    cache_.targetWidth = targetWidth;
    cache_.targetHeight = targetHeight;
    cache_.aspectCode = aspectCode;
    cache_.border = border;
    cache_.raster = raster;
    cache_.valid = true;
  }
  return kPictureOk;
}

void PictureLoader::SetMovedPictureFolder(std::string folder, PictureFound found) {
  movedFolder_ = std::move(folder);
  movedFound_ = std::move(found);
}

std::optional<std::string> PictureLoader::FindPicture(std::string_view dosPath) {
  const std::optional<std::string> stored = host_.drives.ToHost(dosPath);
  // A folder of that name is there too: reading it then fails to open.
  if (stored && (HostFileExists(*stored) || DosFolderExists(host_.drives, dosPath))) return stored;
  // The same name in the moved-picture folder, matched as every DOS name is
  // (exactly first, then without regard to case).
  std::optional<std::string> moved;
  const std::optional<std::string> folder = movedFolder_.empty() ? std::nullopt : host_.drives.ToDos(movedFolder_);
  if (folder && !DosNameOf(dosPath).empty())
    moved = host_.drives.ToHost(EnsureTrailingBackslash(*folder) + std::string(DosNameOf(dosPath)));
  if (moved && HostFileExists(*moved)) {
    if (movedFound_) movedFound_(dosPath, *moved);
    return moved;
  }
  std::string reason = std::strerror(ENOENT);
  if (moved) reason += "; nor is " + *moved;
  NoteHostFailure(stored ? *stored : Cp932ToUtf8Lossy(dosPath), reason);
  return std::nullopt;
}

// Reads the BMP into picture_ as bottom-up 24-bit rows. Headers longer than
// 40 bytes (V4, V5) have the palette after the whole header and the pixels at
// bfOffBits; with the 40-byte header palette and pixels follow in turn.
int PictureLoader::ReadBitmap(const std::string& hostPath, int aspectCode) {
  std::optional<HostFile> file = HostFile::OpenForReading(hostPath);  // a folder does not open
  if (!file) return kPictureCannotOpen;

  uint8_t fileHeader[kFileHeaderSize];
  if (file->Read(fileHeader, sizeof fileHeader) != sizeof fileHeader) return kPictureShortFileHeader;
  uint8_t info[kInfoHeaderSize];
  if (file->Read(info, sizeof info) != sizeof info) return kPictureShortInfoHeader;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return kPictureNotBmp;
  const uint32_t bfOffBits = GetLe32(fileHeader + 10);
  const uint32_t biSize = GetLe32(info + 0);
  const int32_t biWidth = static_cast<int32_t>(GetLe32(info + 4));
  const int32_t biHeight = static_cast<int32_t>(GetLe32(info + 8));
  const int biBitCount = GetLe16(info + 14);
  const uint32_t biCompression = GetLe32(info + 16);
  const uint32_t biClrUsed = GetLe32(info + 32);
  if (biCompression != 0) return kPictureCompressed;

  // A negative height stores the rows top-down; sizes of 0 or below cannot
  // be laid out.
  if (biWidth <= 0 || biHeight == 0 || biHeight == INT32_MIN) return kPictureShortInfoHeader;
  const bool topDown = biHeight < 0;
  const int w = biWidth;
  const int h = topDown ? -biHeight : biHeight;
  const SizeLimit limit = SizeLimitOf(aspectCode);
  if (w > limit.width || h > limit.height) return kPictureTooLarge;

  const std::optional<uint64_t> size = file->Size();
  if (!size) return kPictureShortInfoHeader;
  const int64_t fileSize = static_cast<int64_t>(*size);
  const bool extendedHeader = biSize > kInfoHeaderSize;
  const int64_t paletteStart = extendedHeader ? kFileHeaderSize + static_cast<int64_t>(biSize)
                                              : static_cast<int64_t>(kFileHeaderSize + kInfoHeaderSize);
  if (!file->Seek(static_cast<uint64_t>(paletteStart))) return kPictureShortPalette;

  // Palette: 2^bitcount entries at most are kept (colours used 0 means all of
  // them); further entries the header announces are skipped. Indexes beyond
  // the entries read show black.
  std::array<uint8_t, 256 * 4> palette{};
  if (biBitCount != 24) {
    const bool indexed = biBitCount == 1 || biBitCount == 4 || biBitCount == 8;
    uint64_t announced = biClrUsed;
    uint64_t kept = 0;
    if (indexed) {
      const uint64_t full = uint64_t{1} << biBitCount;
      if (announced == 0) announced = full;
      kept = std::min(announced, full);
    }
    if (file->Read(palette.data(), kept * 4) != kept * 4) return kPictureShortPalette;
    const int64_t paletteEnd = paletteStart + static_cast<int64_t>(kept) * 4;
    const int64_t skipped = static_cast<int64_t>(announced - kept) * 4;
    if (skipped > fileSize - paletteEnd) return kPictureShortPalette;
    if (skipped > 0 && !file->Seek(static_cast<uint64_t>(paletteEnd + skipped))) return kPictureShortPalette;
  }

  std::size_t fileStride;
  const std::size_t sw = static_cast<std::size_t>(w);
  switch (biBitCount) {
    case 1: fileStride = (sw + 31) / 32 * 4; break;
    case 4: fileStride = (sw + 7) / 8 * 4; break;
    case 8: fileStride = (sw + 3) / 4 * 4; break;
    case 24: fileStride = (3 * sw + 3) / 4 * 4; break;
    default: return kPictureBadBitCount;
  }
  if (extendedHeader && !file->Seek(bfOffBits)) return kPictureShortPixels;

  const std::size_t stride = RasterStride(w);
  const std::size_t pixelBytes = fileStride * static_cast<std::size_t>(h);
  picture_.resize(stride * static_cast<std::size_t>(h));
  // 24-bit rows stored bottom-up are already raster rows (same stride).
  if (biBitCount == 24 && !topDown) {
    if (file->Read(picture_.data(), pixelBytes) != pixelBytes) return kPictureShortPixels;
  } else {
    scratch_.resize(pixelBytes);
    if (file->Read(scratch_.data(), pixelBytes) != pixelBytes) return kPictureShortPixels;
    for (int r = 0; r < h; ++r) {
      const uint8_t* in = scratch_.data() + static_cast<std::size_t>(r) * fileStride;
      uint8_t* out = picture_.data() + static_cast<std::size_t>(topDown ? h - 1 - r : r) * stride;
      std::memset(out + sw * 3, 0, stride - sw * 3);
      if (biBitCount == 24) {
        std::memcpy(out, in, sw * 3);
        continue;
      }
      for (int x = 0; x < w; ++x, out += 3) {
        int index;
        if (biBitCount == 1)
          index = in[x >> 3] >> (7 - (x & 7)) & 1;
        else if (biBitCount == 4)
          index = in[x >> 1] >> ((x & 1) ? 0 : 4) & 15;
        else
          index = in[x];
        std::memcpy(out, &palette[static_cast<std::size_t>(index) * 4], 3);
      }
    }
  }
  pictureWidth_ = w;
  pictureHeight_ = h;
  return kPictureOk;
}

void PictureLoader::FitToTarget(int targetWidth, int targetHeight, int aspectCode, PictureBorder border,
                                PageRaster& raster) {
  int w = pictureWidth_;
  int h = pictureHeight_;

  // 1. Pad to the aspect with black: columns left and right, or rows below
  //    ((wanted - h) / 2) and above (the rest).
  const int64_t wantedWidth = aspectCode == AspectSquare ? h
                              : aspectCode == Aspect4x3  ? int64_t{h} * 4 / 3
                                                         : int64_t{h} * 16 / 9;
  if (w != wantedWidth) {
    int newWidth = w;
    int newHeight = h;
    int left = 0;
    int below = 0;
    if (w < wantedWidth) {
      newWidth = static_cast<int>(wantedWidth);
      left = (newWidth - w) / 2;
    } else {
      const int64_t wantedHeight = aspectCode == AspectSquare ? w
                                   : aspectCode == Aspect4x3  ? int64_t{w} * 3 / 4
                                                              : int64_t{w} * 9 / 16;
      newHeight = static_cast<int>(wantedHeight);
      below = (newHeight - h) / 2;
    }
    const std::size_t oldStride = RasterStride(w);
    const std::size_t newStride = RasterStride(newWidth);
    scratch_.assign(newStride * static_cast<std::size_t>(newHeight), 0);
    for (int r = 0; r < h; ++r)
      std::memcpy(
          scratch_.data() + static_cast<std::size_t>(r + below) * newStride + static_cast<std::size_t>(left) * 3,
          picture_.data() + static_cast<std::size_t>(r) * oldStride, static_cast<std::size_t>(w) * 3);
    std::swap(picture_, scratch_);
    w = newWidth;
    h = newHeight;
  }
  const int paddedWidth = w;
  const int paddedHeight = h;

  // 2. Pre-shrink by whole factors when the picture is more than three times
  //    the target: averages of f pixels, the last group clamped to the last
  //    pixel. Rows are grouped in storage order (from the bottom).
  if (const int k = paddedWidth / targetWidth; k > 3) {
    const int f = k / 2;
    const int newWidth = (w + f - 1) / f;
    const std::size_t oldStride = RasterStride(w);
    const std::size_t newStride = RasterStride(newWidth);
    scratch_.assign(newStride * static_cast<std::size_t>(h), 0);
    for (int r = 0; r < h; ++r) {
      const uint8_t* in = picture_.data() + static_cast<std::size_t>(r) * oldStride;
      uint8_t* out = scratch_.data() + static_cast<std::size_t>(r) * newStride;
      for (int i = 0; i < newWidth; ++i)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int n = 0; n < f; ++n) sum += in[std::min(i * f + n, w - 1) * 3 + c];
          out[i * 3 + c] = static_cast<uint8_t>((sum + f / 2) / f);
        }
    }
    std::swap(picture_, scratch_);
    w = newWidth;
  }
  if (const int k = paddedHeight / targetHeight; k > 3) {
    const int f = k / 2;
    const int newHeight = (h + f - 1) / f;
    const std::size_t stride = RasterStride(w);
    scratch_.assign(stride * static_cast<std::size_t>(newHeight), 0);
    for (int r = 0; r < newHeight; ++r) {
      uint8_t* out = scratch_.data() + static_cast<std::size_t>(r) * stride;
      for (std::size_t b = 0; b < static_cast<std::size_t>(w) * 3; ++b) {
        int sum = 0;
        for (int n = 0; n < f; ++n) sum += picture_[static_cast<std::size_t>(std::min(r * f + n, h - 1)) * stride + b];
        out[b] = static_cast<uint8_t>((sum + f / 2) / f);
      }
    }
    std::swap(picture_, scratch_);
    h = newHeight;
  }

  // 3./4. Resample into the target inside the border; the border stays black.
  // A border wider than the target allows is narrowed to leave one pixel.
  const int bx = std::clamp(border.x, 0, (targetWidth - 1) / 2);
  const int by = std::clamp(border.y, 0, (targetHeight - 1) / 2);
  raster.width = targetWidth;
  raster.height = targetHeight;
  raster.data.assign(raster.stride() * static_cast<std::size_t>(targetHeight), 0);
  const int innerWidth = targetWidth - 2 * bx;
  const int innerHeight = targetHeight - 2 * by;
  const PixelRows source{picture_.data(), w, h, RasterStride(w)};
  const PixelRows target{raster.data.data() +
                             static_cast<std::size_t>(targetHeight - by - innerHeight) * raster.stride() +
                             static_cast<std::size_t>(bx) * 3,
                         innerWidth, innerHeight, raster.stride()};
  ResamplePicture(source, target, ResampleThreads());
}

void ConvertRasterToSamplesReference(const PageRaster& raster, int brightness, int contrast, int saturation,
                                     SampleFrame& frame) {
  brightness = std::clamp(brightness, -32, 32);
  contrast = std::clamp(contrast, -32, 32);
  saturation = std::clamp(saturation, -32, 32);
  std::array<int16_t, 256> luma, chroma;
  for (int v = 0; v < 256; ++v) {
    luma[v] = static_cast<int16_t>(std::clamp(v + brightness + ((v - 128) * contrast + 64) / 128, 0, 255));
    chroma[v] = static_cast<int16_t>(std::clamp(v + ((v - 128) * saturation + 64) / 128, 0, 255));
  }

  // Pixels outside a raster that is not the full frame count as black.
  const std::size_t stride = raster.stride();
  const int columns = std::clamp(raster.width, 0, kFrameWidth);
  for (int y = 0; y < kFrameHeight; ++y) {
    int16_t* out = frame.Row(y);
    const std::size_t rowStart = static_cast<std::size_t>(raster.height - 1 - y) * stride;
    const bool rowPresent = y < raster.height && rowStart + static_cast<std::size_t>(columns) * 3 <= raster.data.size();
    const uint8_t* in = rowPresent ? raster.data.data() + rowStart : nullptr;
    for (int x = 0; x < kFrameWidth; ++x, out += 3) {
      int b = 0, g = 0, r = 0;
      if (in && x < columns) {
        b = in[x * 3 + 0];
        g = in[x * 3 + 1];
        r = in[x * 3 + 2];
      }
      // Pure blue (Cb) and pure red (Cr) reach index 256, read as 255.
      const int cb = std::min((-43 * r - 85 * g + 128 * b + 128) / 256 + 128, 255);
      const int cr = std::min((128 * r - 107 * g - 21 * b + 128) / 256 + 128, 255);
      out[0] = luma[(77 * r + 150 * g + 29 * b + 128) >> 8];
      out[1] = chroma[cb];
      out[2] = chroma[cr];
    }
  }

  for (int y = 0; y < kFrameHeight; y += 2) {
    int16_t* top = frame.Row(y);
    int16_t* bottom = frame.Row(y + 1);
    for (int x = 0; x < kFrameWidth; x += 2) {
      for (int c = 1; c < 3; ++c) {
        const int i = x * 3 + c;
        const int j = i + 3;
        const int16_t mean = static_cast<int16_t>((top[i] + top[j] + bottom[i] + bottom[j]) / 4);
        top[i] = top[j] = bottom[i] = bottom[j] = mean;
      }
    }
  }
}

namespace {

// The conversion tables of one brightness, contrast and saturation.
struct SampleTables {
  std::array<int16_t, 256> luma, chroma;
  SampleTables(int brightness, int contrast, int saturation) {
    for (int v = 0; v < 256; ++v) {
      luma[v] = static_cast<int16_t>(std::clamp(v + brightness + ((v - 128) * contrast + 64) / 128, 0, 255));
      chroma[v] = static_cast<int16_t>(std::clamp(v + ((v - 128) * saturation + 64) / 128, 0, 255));
    }
  }
  // Y, Cb and Cr of one pixel before the chroma of 2 x 2 pixels is averaged.
  void Convert(const uint8_t* bgr, int16_t& y, int16_t& cb, int16_t& cr) const {
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    y = luma[(77 * r + 150 * g + 29 * b + 128) >> 8];
    cb = chroma[std::min((-43 * r - 85 * g + 128 * b + 128) / 256 + 128, 255)];
    cr = chroma[std::min((128 * r - 107 * g - 21 * b + 128) / 256 + 128, 255)];
  }
};

// The raster row of frame row y, or null when the raster has none there.
const uint8_t* RasterRowOf(const PageRaster& raster, int y, int columns) {
  const std::size_t rowStart = static_cast<std::size_t>(raster.height - 1 - y) * raster.stride();
  const bool rowPresent = y < raster.height && rowStart + static_cast<std::size_t>(columns) * 3 <= raster.data.size();
  return rowPresent ? raster.data.data() + rowStart : nullptr;
}

// Frame rows y0 .. y1 - 1 (y0 and y1 even), two at a time: both rows are
// converted, then the chroma of each 2 x 2 group is averaged while the rows
// are at hand.
void ConvertRowPairs(const PageRaster& raster, const SampleTables& tables, int y0, int y1, SampleFrame& frame) {
  const int columns = std::clamp(raster.width, 0, kFrameWidth);
  for (int y = y0; y < y1; y += 2) {
    for (int row = y; row < y + 2; ++row) {
      int16_t* out = frame.Row(row);
      const uint8_t* in = RasterRowOf(raster, row, columns);
      const int present = in ? columns : 0;
      for (int x = 0; x < present; ++x, out += 3) tables.Convert(in + x * 3, out[0], out[1], out[2]);
      static constexpr uint8_t kBlack[3] = {0, 0, 0};
      for (int x = present; x < kFrameWidth; ++x, out += 3) tables.Convert(kBlack, out[0], out[1], out[2]);
    }
    int16_t* top = frame.Row(y);
    int16_t* bottom = frame.Row(y + 1);
    for (int x = 0; x < kFrameWidth; x += 2) {
      for (int c = 1; c < 3; ++c) {
        const int i = x * 3 + c;
        const int j = i + 3;
        const int16_t mean = static_cast<int16_t>((top[i] + top[j] + bottom[i] + bottom[j]) / 4);
        top[i] = top[j] = bottom[i] = bottom[j] = mean;
      }
    }
  }
}

}  // namespace

void ConvertRasterToSamples(const PageRaster& raster, int brightness, int contrast, int saturation,
                            SampleFrame& frame) {
  const SampleTables tables(std::clamp(brightness, -32, 32), std::clamp(contrast, -32, 32),
                            std::clamp(saturation, -32, 32));
  // Bands of row pairs on a few threads, joined here.
  const int bands = std::min(WorkerThreadCount(), 4);
  auto rowOf = [bands](int band) { return band * (kFrameHeight / 2) / bands * 2; };
  std::vector<std::thread> workers;
  for (int b = 1; b < bands; ++b)
    workers.emplace_back(ConvertRowPairs, std::cref(raster), std::cref(tables), rowOf(b), rowOf(b + 1),
                         std::ref(frame));
  ConvertRowPairs(raster, tables, rowOf(0), rowOf(1), frame);
  for (std::thread& t : workers) t.join();
}

}  // namespace brambling

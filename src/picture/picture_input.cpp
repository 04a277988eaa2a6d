// Picture input: reads a BMP, or a JPEG through the conversion module (into
// memory, or through TMP_0001.bmp with a module that only writes files), and
// fits it to the target (picture/picture_fitting).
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
#include <utility>

#include "base/dos_path.h"
#include "picture/sample_rows.h"
#include "platform/host_failure.h"
#include "platform/host_files.h"
#include "platform/jpeg_module.h"
#include "platform/worker_pool.h"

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

}  // namespace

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

  const bool jpeg = HasJpegExtension(dosPath);
  auto fit = [&](PageRaster& out) {
    if (int code = ReadPicture(*hostPath, jpeg, targetWidth, targetHeight, aspectCode, border); code != kPictureOk)
      return code;
    out.width = fitted_.width;
    out.height = fitted_.height;
    std::swap(out.data, fitted_.data);
    return static_cast<int>(kPictureOk);
  };
  const std::optional<HostFileVersion> version = shared_ ? HostFileVersionOf(*hostPath) : std::nullopt;
  if (version) {
    FittedPictureCache::Key key;
    key.hostPath = *hostPath;
    key.device = version->device;
    key.inode = version->inode;
    key.size = version->size;
    key.lastWrite = version->lastWrite;
    key.jpeg = jpeg;
    key.targetWidth = targetWidth;
    key.targetHeight = targetHeight;
    key.aspectCode = aspectCode;
    key.border = border;
    if (int code = shared_->Load(key, raster, fit, !reused_ || reused_(dosPath)); code != kPictureOk) return code;
  } else if (int code = fit(raster); code != kPictureOk) {
    return code;
  }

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

uint64_t PictureLoader::ReadCostOf(std::string_view dosPath) const {
  const std::optional<std::string> hostPath = host_.drives.ToHost(dosPath);
  const std::optional<HostFileVersion> version = hostPath ? HostFileVersionOf(*hostPath) : std::nullopt;
  if (!version) return 0;
  return HasJpegExtension(dosPath) ? version->size * kJpegByteCost : version->size;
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

// Decodes and fits the picture into fitted_. A JPEG goes through the
// module's conversion into memory when it has one, straight into the
// fitter; else, and for a picture too large for the aspect (whose code then
// comes out as before), through the conversion file.
int PictureLoader::ReadPicture(const std::string& hostPath, bool jpeg, int targetWidth, int targetHeight,
                               int aspectCode, PictureBorder border) {
  if (jpeg) {
    if (!jpeg_) return kPictureJpegFailed;
    if (jpeg_->HasRowEntry()) {
      bool tooLarge = false;
      JpegModule::RowCallbacks callbacks;
      callbacks.size = [&](uint32_t width, uint32_t height) {
        const SizeLimit limit = SizeLimitOf(aspectCode);
        if (width > static_cast<uint32_t>(limit.width) || height > static_cast<uint32_t>(limit.height)) {
          tooLarge = true;
          return false;
        }
        fitter_.Begin(
            PlanFit(static_cast<int>(width), static_cast<int>(height), targetWidth, targetHeight, aspectCode, border),
            fitted_);
        return true;
      };
      callbacks.row = [&](const uint8_t* bgr) {
        fitter_.PushRow(bgr);
        return true;
      };
      if (jpeg_->JpegToRows(hostPath, callbacks) == 0) {
        fitter_.Finish();
        return kPictureOk;
      }
      if (!tooLarge) return kPictureJpegFailed;
    }
    // One conversion file for every loader: held from the conversion until
    // its pixels are read.
    std::lock_guard lock(jpeg_->conversionFileLock());
    const std::string bitmapPath = host_.SideFile(kConvertedBitmapName);
    if (jpeg_->JpegToBmp(hostPath, bitmapPath) != 0) return kPictureJpegFailed;
    if (int code = ReadBitmap(bitmapPath, aspectCode); code != kPictureOk) return code;
  } else if (int code = ReadBitmap(hostPath, aspectCode); code != kPictureOk) {
    return code;
  }
  fitter_.Begin(PlanFit(pictureWidth_, pictureHeight_, targetWidth, targetHeight, aspectCode, border), fitted_);
  const std::size_t stride = RasterStride(pictureWidth_);
  for (int y = 0; y < pictureHeight_; ++y)
    fitter_.PushRow(picture_.data() + static_cast<std::size_t>(pictureHeight_ - 1 - y) * stride);
  fitter_.Finish();
  return kPictureOk;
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
  SampleFormulas formulas;
  SampleTables(int brightness, int contrast, int saturation) : formulas{brightness, contrast, saturation} {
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

// Frame rows y0 .. y1 - 1 (y0 and y1 even), two at a time, into rows of
// SampleFrame::kStride samples from out (frame row y0) on: both rows are
// converted, then the chroma of each 2 x 2 group is averaged while the rows
// are at hand.
void ConvertRowPairs(const PageRaster& raster, const SampleTables& tables, int y0, int y1, int16_t* out) {
  const int columns = std::clamp(raster.width, 0, kFrameWidth);
  auto rowOut = [&](int y) { return out + static_cast<std::size_t>(y - y0) * SampleFrame::kStride; };
  for (int y = y0; y < y1; y += 2) {
    if (columns == kFrameWidth) {
      const uint8_t* top = RasterRowOf(raster, y, columns);
      const uint8_t* bottom = RasterRowOf(raster, y + 1, columns);
      if (top && bottom && ConvertFullRowPair(top, bottom, rowOut(y), rowOut(y + 1), tables.formulas)) continue;
    }
    for (int row = y; row < y + 2; ++row) {
      int16_t* samples = rowOut(row);
      const uint8_t* in = RasterRowOf(raster, row, columns);
      const int present = in ? columns : 0;
      for (int x = 0; x < present; ++x, samples += 3) tables.Convert(in + x * 3, samples[0], samples[1], samples[2]);
      static constexpr uint8_t kBlack[3] = {0, 0, 0};
      for (int x = present; x < kFrameWidth; ++x, samples += 3)
        tables.Convert(kBlack, samples[0], samples[1], samples[2]);
    }
    int16_t* top = rowOut(y);
    int16_t* bottom = rowOut(y + 1);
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

SampleTables TablesOf(int brightness, int contrast, int saturation) {
  return SampleTables(std::clamp(brightness, -32, 32), std::clamp(contrast, -32, 32), std::clamp(saturation, -32, 32));
}

}  // namespace

void ConvertRasterToSamples(const PageRaster& raster, int brightness, int contrast, int saturation, SampleFrame& frame,
                            WorkerPool* pool) {
  const SampleTables tables = TablesOf(brightness, contrast, saturation);
  // Bands of row pairs for the pool's threads.
  const int bands = pool ? 4 : 1;
  auto rowOf = [bands](int band) { return band * (kFrameHeight / 2) / bands * 2; };
  ParallelFor(pool, bands,
              [&](int b) { ConvertRowPairs(raster, tables, rowOf(b), rowOf(b + 1), frame.Row(rowOf(b))); });
}

void ConvertRasterRowsToSamples(const PageRaster& raster, int brightness, int contrast, int saturation, int y0, int y1,
                                int16_t* rows) {
  ConvertRowPairs(raster, TablesOf(brightness, contrast, saturation), y0 & ~1, std::min(y1, kFrameHeight), rows);
}

}  // namespace brambling

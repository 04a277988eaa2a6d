// Picture input: BMP (and JPEG through the conversion module) into the
// PageRaster at a target size, padded to the aspect, pre-shrunk, resampled
// with the TV border; and the raster converted into encoder samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/aspect_code.h"
#include "base/frame_buffers.h"
#include "picture/fitted_picture_cache.h"
#include "picture/picture_fitting.h"
#include "platform/host_paths.h"

namespace brambling {

class JpegModule;  // platform/jpeg_module.h
class WorkerPool;  // platform/worker_pool.h

// Error codes of LoadPicture (the build adds 100).
enum PictureError : int {
  kPictureOk = 0,
  kPictureMissing = 1,
  kPictureJpegFailed = 2,
  kPictureCannotOpen = 3,
  kPictureShortFileHeader = 4,
  kPictureShortInfoHeader = 5,
  kPictureNotBmp = 6,
  kPictureCompressed = 7,
  kPictureTooLarge = 8,
  kPictureShortPalette = 9,
  kPictureBadBitCount = 10,
  kPictureShortPixels = 11,
};

// Largest target width or height LoadPicture makes.
inline constexpr int kMaxPictureTarget = 4096;

// Loads pictures for one user of the raster (the build, the editor). Holds
// the one-entry picture cache and the scratch space.
class PictureLoader {
 public:
  // jpeg may be null: JPEG files then fail with 2.
  PictureLoader(const HostContext& host, const JpegModule* jpeg);

  // dosPath is a DOS path (CP932). aspectCode AspectSquare, Aspect4x3, any other 16:9.
  // On success the raster is targetWidth x targetHeight (each taken within
  // 1..kMaxPictureTarget). The border is kept within the target, so at least
  // one column and one row of picture remain. On failure the raster is left
  // as it was.
  int LoadPicture(std::string_view dosPath, int targetWidth, int targetHeight, int aspectCode, PictureBorder border,
                  bool useCache, PageRaster& raster);

  // How much work reading dosPath takes, in the units of a byte of BMP: its
  // file's size, a JPEG's weighted by kJpegByteCost; 0 when it is not
  // there. Only an estimate, to start the largest pictures first.
  static constexpr uint64_t kJpegByteCost = 16;
  uint64_t ReadCostOf(std::string_view dosPath) const;

  void SetJpegModule(const JpegModule* jpeg) { jpeg_ = jpeg; }
  // For a loader of another thread, with the same module.
  const HostContext& host() const { return host_; }
  const JpegModule* jpegModule() const { return jpeg_; }

  // Pictures that moved with their project: a picture whose stored path does
  // not exist is also looked for, by its file name, in folder (a host folder
  // ending in "/", the project file's own); found is told of every picture
  // taken from there. A picture found nowhere leaves both host paths in the
  // host failure record before LoadPicture returns kPictureMissing.
  using PictureFound = std::function<void(std::string_view dosPath, const std::string& hostPath)>;
  void SetMovedPictureFolder(std::string folder, PictureFound found = {});
  const std::string& movedPictureFolder() const { return movedFolder_; }

  // Pictures fitted by any loader that shares cache are taken from it, and
  // those this loader fits are kept there (null: none shared), all of them
  // or those whose DOS path `reused` names as asked for again. The cache
  // must outlive the loads.
  using ReusedPicture = std::function<bool(std::string_view dosPath)>;
  void SetSharedCache(FittedPictureCache* cache, ReusedPicture reused = {}) {
    shared_ = cache;
    reused_ = std::move(reused);
  }
  const PictureFound& movedPictureFound() const { return movedFound_; }

 private:
  // The cache key also holds the fitting parameters, so that a change of the
  // aspect or the border is not answered with the picture fitted before.
  struct Cache {
    bool valid = false;
    std::string path;
    int64_t lastWrite = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    int aspectCode = 0;
    PictureBorder border;
    PageRaster raster{0, 0, {}};  // made when first kept
  };
  int ReadPicture(const std::string& hostPath, bool jpeg, int targetWidth, int targetHeight, int aspectCode,
                  PictureBorder border);
  int ReadBitmap(const std::string& hostPath, int aspectCode);
  // The host path of dosPath, or of its file name in the moved-picture
  // folder; nullopt when neither exists.
  std::optional<std::string> FindPicture(std::string_view dosPath);

  const HostContext& host_;
  const JpegModule* jpeg_;
  std::string movedFolder_;
  PictureFound movedFound_;
  FittedPictureCache* shared_ = nullptr;
  ReusedPicture reused_;
  Cache cache_;
  // A BMP read whole (bottom-up BGR rows, raster stride) and the scratch
  // area for palette expansion; kept between loads.
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  std::vector<uint8_t> picture_;
  std::vector<uint8_t> scratch_;
  PictureFitter fitter_;
  PageRaster fitted_;  // the fitted picture, handed over by swapping
};

// brightness, contrast, saturation -32..+32. ConvertRasterToSamplesReference
// is the plain per-pixel computation; the other gives the same samples (in
// bands on the pool's threads when there is one).
void ConvertRasterToSamples(const PageRaster& raster, int brightness, int contrast, int saturation, SampleFrame& frame,
                            WorkerPool* pool = nullptr);
void ConvertRasterToSamplesReference(const PageRaster& raster, int brightness, int contrast, int saturation,
                                     SampleFrame& frame);
// Frame rows y0 .. y1 - 1 only (y0 and y1 even), written to rows of
// SampleFrame::kStride samples from `rows` (frame row y0) on: the samples
// ConvertRasterToSamples gives those rows, without a whole frame.
void ConvertRasterRowsToSamples(const PageRaster& raster, int brightness, int contrast, int saturation, int y0, int y1,
                                int16_t* rows);

}  // namespace brambling

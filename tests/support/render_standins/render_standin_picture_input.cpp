// STAND-IN (see README.md in this folder): a picture loader for uncompressed
// 24-bit BMPs only, scaled by nearest neighbour, until the real one lands.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "encode/picture_input.h"

namespace brambling {

namespace {
// The top byte is widened to unsigned first, because shifting a byte of 0x80 or more by 24 would
// not fit in an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
}  // namespace

PictureLoader::PictureLoader(const HostContext& host, const JpegModule* jpeg) : host_(host), jpeg_(jpeg) {}

int PictureLoader::LoadPicture(std::string_view dosPath, int targetWidth, int targetHeight, int, PictureBorder border,
                               bool, PageRaster& raster) {
  // The order of the checks decides the result: a JPEG that does not exist is reported as missing,
  // not as failed. The raster is left untouched until every check has passed.
  auto host = host_.drives.ToHost(dosPath);
  if (!host) return kPictureMissing;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return kPictureMissing;
  if (dosPath.size() >= 4 &&
      (dosPath.substr(dosPath.size() - 4) == ".jpg" || dosPath.substr(dosPath.size() - 4) == ".JPG"))
    return kPictureJpegFailed;
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 14) return kPictureShortFileHeader;
  // 54 is the 14-byte file header plus the 40-byte info header; the fixed header reads below rely
  // on it.
  if (file.size() < 54) return kPictureShortInfoHeader;
  if (file[0] != 'B' || file[1] != 'M') return kPictureNotBmp;
  if (Le32(&file[30]) != 0) return kPictureCompressed;
  const int w = static_cast<int>(Le32(&file[18]));
  const int h = static_cast<int>(Le32(&file[22]));
  if ((file[28] | (file[29] << 8)) != 24) return kPictureBadBitCount;
  // A negative height, which marks a top-down BMP, is refused here too, so the copy below can
  // assume bottom-up rows.
  if (w <= 0 || h <= 0 || w > 2750 || h > 2750) return kPictureTooLarge;
  const std::size_t stride = RasterStride(w);
  const std::size_t offset = Le32(&file[10]);
  // Subtracting after the first test keeps a huge offset from wrapping the sum.
  if (offset > file.size() || file.size() - offset < stride * h) return kPictureShortPixels;
  raster.width = targetWidth;
  raster.height = targetHeight;
  raster.data.assign(raster.stride() * targetHeight, 0);
  const int iw = targetWidth - 2 * border.x;
  const int ih = targetHeight - 2 * border.y;
  for (int y = 0; y < ih; ++y) {
    // With h = 100 and ih = 50, row y = 10 takes source row 20, stored as row 79 from the start of
    // the pixel data. The border around the picture keeps the zero fill.
    const int sy = y * h / ih;  // from the top
    const uint8_t* src = &file[offset + (h - 1 - sy) * stride];
    for (int x = 0; x < iw; ++x) std::memcpy(raster.PixelAt(border.x + x, border.y + y), src + 3 * (x * w / iw), 3);
  }
  return kPictureOk;
}

}  // namespace brambling

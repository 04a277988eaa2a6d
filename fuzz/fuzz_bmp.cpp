// BMP input: a file of any bytes loaded as a picture at a target size,
// aspect and border taken from the first input bytes (small, so the
// resampler's cost stays low), and for one input in sixteen also as a
// 720 x 480 page background.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_common.h"
#include "picture/picture_input.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  fuzz::InputCursor in(data, size);
  const int width = 1 + static_cast<int>(in.Take(1));
  const int height = 1 + static_cast<int>(in.Take(1));
  const int aspect = 1 + static_cast<int>(in.Take(1) % 3);
  const uint32_t borders = in.Take(1);
  const std::string path = fuzz::WriteScratchFile("fuzz.bmp", in.rest(), in.left());
  static const std::string dos = *fuzz::ScratchHost().drives.ToDos(path);
  static PictureLoader loader(fuzz::ScratchHost(), nullptr);
  static auto raster = std::make_unique<PageRaster>();
  const PictureBorder border{static_cast<int>(borders & 7), static_cast<int>((borders >> 3) & 7)};
  loader.LoadPicture(dos, width, height, aspect, border, false, *raster);
  if ((borders >> 6) == 3 && (width & 3) == 0) loader.LoadPicture(dos, 720, 480, aspect, border, false, *raster);
  return 0;
}

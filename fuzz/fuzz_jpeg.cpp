// The JPEG conversion module: any bytes as a JPEG file converted to a BMP,
// which the picture loader then reads as the build would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_common.h"
#include "picture/picture_input.h"
#include "platform/jpeg_module.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::unique_ptr<JpegModule> module = [] {
    auto loaded = JpegModule::LoadFrom(BRAMBLING_FUZZ_BL_EXT);
    if (!loaded) std::abort();
    return loaded;
  }();
  const std::string jpeg = fuzz::WriteScratchFile("fuzz.jpg", data, size);
  const std::string bmp = fuzz::ScratchFolder() + "fuzz_out.bmp";
  if (module->JpegToBmp(jpeg, bmp) != 0) return 0;
  static const std::string dos = *fuzz::ScratchHost().drives.ToDos(bmp);
  static PictureLoader loader(fuzz::ScratchHost(), nullptr);
  static auto raster = std::make_unique<PageRaster>();
  loader.LoadPicture(dos, 720, 480, 2, PictureBorder{}, false, *raster);
  return 0;
}

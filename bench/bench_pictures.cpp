// LoadPicture of a 2400 x 1800 JPEG (made by ImageMagick at start) into the
// 720 x 480 frame with the TV border: conversion to TMP_0001.bmp, reading,
// padding and resampling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "encode/picture_input.h"
#include "platform/jpeg_module.h"
#include "support/pictures_fixtures.h"

namespace brambling {
namespace {

void BM_LoadPictureJpeg2400x1800(benchmark::State& state) {
  test::PicturesTempFolder folder;
  if (!test::RunCommand("convert -size 2400x1800 gradient:'#204080-#F0C060' -seed 3 -attenuate 0.4 +noise Gaussian "
                        "-quality 90 '" +
                        folder.Host("photo.jpg") + "'")) {
    state.SkipWithError("convert failed");
    return;
  }
  std::unique_ptr<JpegModule> module = JpegModule::LoadFrom(BRAMBLING_BL_EXT);
  if (!module) {
    state.SkipWithError("JPEG module not loaded");
    return;
  }
  const HostContext host = test::PicturesHostContext(folder);
  PictureLoader loader(host, module.get());
  PageRaster raster;
  const std::string path = folder.Dos("photo.jpg");
  for (auto _ : state) {
    const int code = loader.LoadPicture(path, kFrameWidth, kFrameHeight, 2, PictureBorder{30, 20}, false, raster);
    if (code != 0) {
      state.SkipWithError("LoadPicture failed");
      return;
    }
    benchmark::DoNotOptimize(raster.data.data());
  }
}
BENCHMARK(BM_LoadPictureJpeg2400x1800)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part after the conversion: a 2400 x 1800 24-bit BMP fitted to the frame.
void BM_LoadPictureBmp2400x1800(benchmark::State& state) {
  test::PicturesTempFolder folder;
  const test::RgbPicture picture = test::MakeRgbPicture(2400, 1800, [](int x, int y) {
    return static_cast<uint32_t>((x * 7 + y) & 255) | static_cast<uint32_t>((x ^ y) & 255) << 8 |
           static_cast<uint32_t>((x * y) & 255) << 16;
  });
  test::WriteFileBytes(folder.Host("photo.bmp"), test::MakeBmp(picture, {}));
  const HostContext host = test::PicturesHostContext(folder);
  PictureLoader loader(host, nullptr);
  PageRaster raster;
  const std::string path = folder.Dos("photo.bmp");
  for (auto _ : state) {
    if (loader.LoadPicture(path, kFrameWidth, kFrameHeight, 2, PictureBorder{30, 20}, false, raster) != 0) {
      state.SkipWithError("LoadPicture failed");
      return;
    }
    benchmark::DoNotOptimize(raster.data.data());
  }
}
BENCHMARK(BM_LoadPictureBmp2400x1800)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();

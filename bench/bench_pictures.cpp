// LoadPicture of a 2400 x 1800 JPEG (made by ImageMagick at start) into the
// 720 x 480 frame with the TV border: conversion to TMP_0001.bmp, reading,
// padding and resampling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "picture/picture_input.h"
#include "platform/jpeg_module.h"
#include "support/outside_program.h"
#include "support/pictures_fixtures.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

// The folder, the picture, the module and the loader are set up before the loop, so only
// LoadPicture is timed.
void BM_LoadPictureJpeg2400x1800(benchmark::State& state) {
  test::TempFolder folder;
  // The fixed seed repeats the same noise on each run. The noise matters because a bare gradient
  // compresses to very little and would give the JPEG decoder less to do.
  if (test::RunCommand("convert -size 2400x1800 gradient:'#204080-#F0C060' -seed 3 -attenuate 0.4 +noise Gaussian "
                       "-quality 90 " +
                       test::ShellQuote(folder.File("photo.jpg")))
          .exitCode != 0) {
    state.SkipWithError("convert failed");
    return;
  }
  std::unique_ptr<JpegModule> module = JpegModule::LoadFrom(BRAMBLING_BL_EXT);
  if (!module) {
    state.SkipWithError("JPEG module not loaded");
    return;
  }
  const HostContext host = test::PicturesHostContext(folder);
  // The loader gets a plain pointer while the unique_ptr keeps ownership, so module has to be
  // declared first and outlive it.
  PictureLoader loader(host, module.get());
  PageRaster raster;
  // The same file under its other name: File gives the path for the outside tool, Dos the one the
  // loader takes.
  const std::string path = folder.Dos("photo.jpg");
  for (auto _ : state) {
    // The border leaves 720 - 2 * 30 = 660 by 480 - 2 * 20 = 440 pixels, the target size of the
    // resampling benchmarks below. Any code but 0 ends the benchmark as failed.
    const int code = loader.LoadPicture(path, kFrameWidth, kFrameHeight, 2, PictureBorder{30, 20}, false, raster);
    if (code != 0) {
      state.SkipWithError("LoadPicture failed");
      return;
    }
    benchmark::DoNotOptimize(raster.data.data());
  }
}
// UseRealTime goes by the wall clock, so waiting for files and work on other threads count too.
BENCHMARK(BM_LoadPictureJpeg2400x1800)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part after the conversion: a 2400 x 1800 24-bit BMP fitted to the frame.
void BM_LoadPictureBmp2400x1800(benchmark::State& state) {
  test::TempFolder folder;
  // Three byte patterns packed from the low byte up: x = 3, y = 5 gives 26, 6 and 15, thus
  // 0x0F061A.
  const test::RgbPicture picture = test::MakeRgbPicture(2400, 1800, [](int x, int y) {
    return static_cast<uint32_t>((x * 7 + y) & 255) | static_cast<uint32_t>((x ^ y) & 255) << 8 |
           static_cast<uint32_t>((x * y) & 255) << 16;
  });
  test::WriteFile(folder.File("photo.bmp"), test::MakeBmp(picture, {}));
  const HostContext host = test::PicturesHostContext(folder);
  // A BMP needs no JPEG module, so the loader is given none.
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

// The resampling of a 720 x 480 picture into the frame inside the TV border
// (660 x 440), plain and fast, and the conversion into encoder samples.
struct ResampleInputs {
  std::vector<uint8_t> source, target;
  // Views into the two vectors above, set once in the constructor. Resizing a vector would leave
  // its view dangling, and a copy of the struct would still point into the original.
  PixelRows from, to;
  ResampleInputs() : source(RasterStride(720) * 480), target(RasterStride(660) * 440) {
    // Fixed start value, and unsigned arithmetic that wraps at 32 bits: every benchmark gets the
    // same source bytes, so the reference and the fast times can be compared.
    uint32_t state = 7;
    for (std::size_t i = 0; i < source.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      // i / 3 % 720 runs from 0 to 719, so the ramp covers 0 to 239, and the top four bits of
      // state add 0 to 15. The sum peaks at 254 and never wraps in the byte.
      source[i] = static_cast<uint8_t>((i / 3 % 720) / 3 + (state >> 28));
    }
    from = PixelRows{source.data(), 720, 480, RasterStride(720)};
    to = PixelRows{target.data(), 660, 440, RasterStride(660)};
  }
};

void BM_ResampleReference720x480(benchmark::State& state) {
  ResampleInputs in;
  for (auto _ : state) {
    ResamplePictureReference(in.from, in.to);
    benchmark::DoNotOptimize(in.target.data());
  }
}
BENCHMARK(BM_ResampleReference720x480)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Resample720x480(benchmark::State& state) {
  ResampleInputs in;
  for (auto _ : state) {
    ResamplePicture(in.from, in.to);
    benchmark::DoNotOptimize(in.target.data());
  }
}
BENCHMARK(BM_Resample720x480)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shared body of the two conversion benchmarks, so both variants see the same raster and the same
// three arguments. The flag is tested inside the timed loop, which costs nothing noticeable beside
// converting a frame.
void ConvertBench(benchmark::State& state, bool reference) {
  ResampleInputs in;
  PageRaster raster;
  raster.width = 720;
  raster.height = 480;
  raster.data = in.source;
  SampleFrame frame;
  for (auto _ : state) {
    if (reference)
      ConvertRasterToSamplesReference(raster, 3, -5, 7, frame);
    else
      ConvertRasterToSamples(raster, 3, -5, 7, frame);
    benchmark::DoNotOptimize(frame.Row(0));
  }
}
// BENCHMARK registers a function that takes only the state, hence one wrapper for each value of
// the flag.
void BM_ConvertRasterToSamplesReference(benchmark::State& state) { ConvertBench(state, true); }
void BM_ConvertRasterToSamples(benchmark::State& state) { ConvertBench(state, false); }
BENCHMARK(BM_ConvertRasterToSamplesReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertRasterToSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();

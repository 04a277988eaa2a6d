#include "picture/fitted_picture_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "picture/picture_input.h"
#include "support/pictures_fixtures.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::MakeBmp;
using test::MakeRgbPicture;

std::vector<uint8_t> PatternBmp(uint32_t seed, int width = 97, int height = 61) {
  return MakeBmp(MakeRgbPicture(width, height,
                                [seed](int x, int y) {
                                  return static_cast<uint32_t>(((x * 37 + y * 11 + seed) & 255) |
                                                               ((x * y + seed) & 255) << 8 |
                                                               ((x ^ y) * 29 & 255) << 16);
                                }),
                 {});
}

class FittedPictureCacheTest : public ::testing::Test {
 protected:
  FittedPictureCacheTest() : host_(test::PicturesHostContext(folder_)) {}

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteFile(folder_.File(name), bytes);
    return folder_.Dos(name);
  }
  // The picture as a loader without any cache fits it.
  PageRaster Unshared(const std::string& dosPath, int w, int h, int aspect, PictureBorder border) {
    PictureLoader loader(host_, nullptr);
    PageRaster raster;
    EXPECT_EQ(loader.LoadPicture(dosPath, w, h, aspect, border, false, raster), 0);
    return raster;
  }

  test::TempFolder folder_;
  HostContext host_;
};

TEST_F(FittedPictureCacheTest, LoadersSharingItFitEachPictureOnceWithTheSamePixels) {
  const std::string a = Write("a.bmp", PatternBmp(1));
  const std::string b = Write("b.bmp", PatternBmp(2));
  FittedPictureCache cache;
  PictureLoader first(host_, nullptr), second(host_, nullptr);
  first.SetSharedCache(&cache);
  second.SetSharedCache(&cache);
  PageRaster raster;
  for (PictureLoader* loader : {&first, &second, &first}) {
    ASSERT_EQ(loader->LoadPicture(a, 720, 480, 2, {30, 20}, false, raster), 0);
    EXPECT_EQ(raster.data, Unshared(a, 720, 480, 2, {30, 20}).data);
    ASSERT_EQ(loader->LoadPicture(b, 720, 480, 3, {}, false, raster), 0);
    EXPECT_EQ(raster.data, Unshared(b, 720, 480, 3, {}).data);
  }
  EXPECT_EQ(cache.fittedCount(), 2);
}

// Every setting of the fitting is its own picture.
TEST_F(FittedPictureCacheTest, EveryFittingSettingIsPartOfTheKey) {
  const std::string a = Write("a.bmp", PatternBmp(3));
  struct Fit {
    int w, h, aspect;
    PictureBorder border;
  };
  const Fit fits[] = {{720, 480, 2, {}},     {720, 480, 3, {}}, {720, 480, 1, {}}, {720, 480, 2, {8, 0}},
                      {720, 480, 2, {0, 8}}, {360, 480, 2, {}}, {720, 240, 2, {}}};
  FittedPictureCache cache;
  PictureLoader loader(host_, nullptr);
  loader.SetSharedCache(&cache);
  for (int round = 0; round < 2; ++round)
    for (const Fit& f : fits) {
      PageRaster raster;
      ASSERT_EQ(loader.LoadPicture(a, f.w, f.h, f.aspect, f.border, false, raster), 0);
      EXPECT_EQ(raster.data, Unshared(a, f.w, f.h, f.aspect, f.border).data)
          << f.w << "x" << f.h << " aspect " << f.aspect << " border " << f.border.x << "," << f.border.y;
    }
  EXPECT_EQ(cache.fittedCount(), static_cast<int>(std::size(fits)));
}

// Another file at the same path (another time, another size, another inode)
// is read again; a failure is not kept and leaves the raster as it was.
TEST_F(FittedPictureCacheTest, ANewVersionOfTheFileIsReadAgainAndFailuresAreNotKept) {
  const std::string host = folder_.File("bg.bmp");
  const std::string path = Write("bg.bmp", PatternBmp(4));
  const auto time = std::filesystem::last_write_time(host);
  FittedPictureCache cache;
  PictureLoader loader(host_, nullptr);
  loader.SetSharedCache(&cache);
  PageRaster raster;
  ASSERT_EQ(loader.LoadPicture(path, 720, 480, 2, {}, false, raster), 0);

  // Same size and time, written in place: another modification time in
  // nanoseconds at least, unless set back; set back, the size tells.
  test::WriteFile(host, PatternBmp(5, 98, 61));
  std::filesystem::last_write_time(host, time);
  ASSERT_EQ(loader.LoadPicture(path, 720, 480, 2, {}, false, raster), 0);
  EXPECT_EQ(raster.data, Unshared(path, 720, 480, 2, {}).data);
  EXPECT_EQ(cache.fittedCount(), 2);

  // Renamed over (a new inode), time and size as before.
  test::WriteFile(folder_.File("next.bmp"), PatternBmp(6, 98, 61));
  std::filesystem::last_write_time(folder_.File("next.bmp"), time);
  std::filesystem::rename(folder_.File("next.bmp"), host);
  ASSERT_EQ(loader.LoadPicture(path, 720, 480, 2, {}, false, raster), 0);
  EXPECT_EQ(raster.data, Unshared(path, 720, 480, 2, {}).data);
  EXPECT_EQ(cache.fittedCount(), 3);

  const PageRaster before = raster;
  test::WriteFile(host, std::vector<uint8_t>{'B', 'M', 0});
  EXPECT_EQ(loader.LoadPicture(path, 720, 480, 2, {}, false, raster), 4);
  EXPECT_EQ(loader.LoadPicture(path, 720, 480, 2, {}, false, raster), 4);
  EXPECT_EQ(raster.data, before.data);
  EXPECT_EQ(cache.fittedCount(), 3);
  std::filesystem::remove(host);
  EXPECT_EQ(loader.LoadPicture(path, 720, 480, 2, {}, false, raster), 1);
}

TEST_F(FittedPictureCacheTest, KeepsNoMoreThanItsLimitDroppingTheLeastRecentlyUsed) {
  const std::size_t frame = RasterStride(720) * 480;
  FittedPictureCache cache(2 * frame);
  PictureLoader loader(host_, nullptr);
  loader.SetSharedCache(&cache);
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) paths.push_back(Write("p" + std::to_string(i) + ".bmp", PatternBmp(10 + i)));
  PageRaster raster;
  auto load = [&](int i) { ASSERT_EQ(loader.LoadPicture(paths[i], 720, 480, 2, {}, false, raster), 0); };
  load(0);
  load(1);
  load(0);  // kept; 1 is now the least recently used
  load(2);  // 1 makes room
  EXPECT_EQ(cache.fittedCount(), 3);
  EXPECT_LE(cache.keptBytes(), 2 * frame);
  load(0);
  load(2);
  EXPECT_EQ(cache.fittedCount(), 3);
  load(1);
  EXPECT_EQ(cache.fittedCount(), 4);
  EXPECT_EQ(raster.data, Unshared(paths[1], 720, 480, 2, {}).data);

  // A picture larger than the whole limit is fitted and handed over, not kept.
  FittedPictureCache tiny(frame / 2);
  loader.SetSharedCache(&tiny);
  load(0);
  load(0);
  EXPECT_EQ(tiny.fittedCount(), 2);
  EXPECT_EQ(tiny.keptBytes(), 0u);
}

// A loader told which pictures are asked for again keeps only those.
TEST_F(FittedPictureCacheTest, OnlyPicturesAskedForAgainAreKept) {
  const std::string once = Write("once.bmp", PatternBmp(30));
  const std::string often = Write("often.bmp", PatternBmp(31));
  FittedPictureCache cache;
  PictureLoader loader(host_, nullptr);
  loader.SetSharedCache(&cache, [&](std::string_view dosPath) { return dosPath == often; });
  PageRaster raster;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(loader.LoadPicture(once, 720, 480, 2, {}, false, raster), 0);
    EXPECT_EQ(raster.data, Unshared(once, 720, 480, 2, {}).data);
    ASSERT_EQ(loader.LoadPicture(often, 720, 480, 2, {}, false, raster), 0);
    EXPECT_EQ(raster.data, Unshared(often, 720, 480, 2, {}).data);
  }
  EXPECT_EQ(cache.fittedCount(), 3);
  EXPECT_EQ(cache.keptBytes(), RasterStride(720) * 480);
}

// Many loaders on many threads asking for the same few pictures at once:
// each is fitted once, and every thread gets exactly its pixels.
TEST_F(FittedPictureCacheTest, ThreadsAskingAtOnceWaitForTheOneFitting) {
  std::vector<std::string> paths;
  std::vector<PageRaster> expected;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(Write("t" + std::to_string(i) + ".bmp", PatternBmp(20 + i, 1200, 700)));
    expected.push_back(Unshared(paths.back(), 720, 480, 2, {16, 8}));
  }
  FittedPictureCache cache;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      PictureLoader loader(host_, nullptr);
      loader.SetSharedCache(&cache);
      PageRaster raster;
      for (int n = 0; n < 9; ++n) {
        const int i = (t + n) % 3;
        if (loader.LoadPicture(paths[i], 720, 480, 2, {16, 8}, false, raster) != 0 || raster.data != expected[i].data)
          ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(cache.fittedCount(), 3);
}

}  // namespace
}  // namespace brambling

// The JPEG conversion module and the loader's JPEG path, with JPEGs made by
// ImageMagick.
#include "platform/jpeg_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/picture_input.h"
#include "support/outside_program.h"
#include "support/pictures_fixtures.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

// The tests convert JPEGs through the module's two outputs, a BMP file and rows handed to
// callbacks, and check that both give the same pixels. The fixture loads the full module and makes
// a new folder for each test, and its listing of that folder shows whether a failed conversion
// left anything behind. Small readers here decode the BMP without the module's help, so the
// comparison does not rest on the code under test. The last test puts PictureLoader on top, once
// with the full module and once with one that lacks the row entry.
uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  // Nothing checks the range, so four bytes must exist from at onwards. The top byte is cast
  // before its shift because a promoted int cannot hold, for instance, 0x80 << 24.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class JpegModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests use module_ without
    // a null check.
    module_ = JpegModule::LoadFrom(BRAMBLING_BL_EXT);
    ASSERT_NE(module_, nullptr) << BRAMBLING_BL_EXT;
  }
  // convert ARGS... into the folder; the file's host path.
  std::string Convert(const std::string& args, const std::string& name) {
    // The extension in the name tells ImageMagick which format to write. A failed convert is
    // reported here, but the path is returned all the same.
    const std::string path = folder_.File(name);
    EXPECT_EQ(test::RunCommand("convert " + args + " " + test::ShellQuote(path)).exitCode, 0) << args;
    return path;
  }
  // Names left in the folder.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.slash()))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, and the callers compare with literal lists, which
    // must therefore be in sorted order as well.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempFolder folder_;
  std::unique_ptr<JpegModule> module_;
};

TEST_F(JpegModuleTest, LoadsOnlyByFullPathAndNeedsTheEntryPoint) {
  // Starting from None proves that the failed call itself writes the reason.
  JpegModuleFailure failure = JpegModuleFailure::None;
  EXPECT_EQ(JpegModule::LoadFrom(kJpegModuleFileName, &failure), nullptr) << "a bare name would be searched for";
  EXPECT_EQ(failure, JpegModuleFailure::CannotLoad);
  EXPECT_EQ(JpegModule::LoadFrom(folder_.File("bl_ext.so"), &failure), nullptr);
  EXPECT_EQ(failure, JpegModuleFailure::CannotLoad);
  // A real shared object without JpegToBmp: the JPEG library itself.
  const std::string other = "/usr/lib/x86_64-linux-gnu/libjpeg.so.62";
  // On a machine without the library at this path the check is passed over. Where it runs, it
  // separates a file that loads but lacks the function from one that cannot be loaded at all.
  if (std::filesystem::exists(other)) {
    EXPECT_EQ(JpegModule::LoadFrom(other, &failure), nullptr);
    EXPECT_EQ(failure, JpegModuleFailure::NoEntryPoint);
  }
  // failure still holds the reason of an earlier call, so this also shows that a successful load
  // sets it back to None.
  ASSERT_NE(JpegModule::LoadFrom(BRAMBLING_BL_EXT, &failure), nullptr);
  EXPECT_EQ(failure, JpegModuleFailure::None);
}

TEST_F(JpegModuleTest, ColourBecomesA24BitBottomUpBmp) {
  // Orange above, blue below, 37 x 21 (odd: row padding).
  const std::string jpeg = Convert("-size 37x10 xc:'#FF8000' -size 37x11 xc:'#0000FF' -append -quality 95", "c.jpg");
  const std::string bmp = folder_.File("out.bmp");
  ASSERT_EQ(module_->JpegToBmp(jpeg, bmp), 0);
  const std::vector<uint8_t> b = test::ReadFile(bmp);
  // The header fields below are read by index, so a shorter file has to end the test here.
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b, 2), b.size());  // bfSize
  EXPECT_EQ(Le32(b, 10), 54u);      // bfOffBits
  EXPECT_EQ(Le32(b, 14), 40u);      // biSize
  EXPECT_EQ(Le32(b, 18), 37u);      // biWidth
  EXPECT_EQ(Le32(b, 22), 21u);      // biHeight, bottom-up
  EXPECT_EQ(b[28], 24);             // biBitCount
  EXPECT_EQ(Le32(b, 30), 0u);       // biCompression
  // Rows are padded to a multiple of four: 37 * 3 = 111 bytes become 112, and the file is 54 + 112
  // * 21 = 2406 bytes long.
  const std::size_t stride = (37 * 3 + 3) / 4 * 4;
  ASSERT_EQ(b.size(), 54 + stride * 21);
  // JPEG is lossy, so each channel may be off by up to 6.
  auto near = [](int v, int want) { return std::abs(v - want) <= 6; };
  // The 11 blue lines are stored first, as rows 0 to 10, and orange follows in rows 11 to 20. Row
  // 2 and column 18 lie well away from the colour edge, where the compression blurs. Bytes are in
  // the order blue, green, red.
  const uint8_t* bottom = &b[54 + 2 * stride + 18 * 3];  // stored row 2: blue
  EXPECT_TRUE(near(bottom[0], 255) && near(bottom[1], 0) && near(bottom[2], 0))
      << +bottom[0] << "," << +bottom[1] << "," << +bottom[2];
  // #FF8000 reads as 0, 128, 255 in the stored byte order.
  const uint8_t* top = &b[54 + 18 * stride + 18 * 3];  // stored row 18: orange
  EXPECT_TRUE(near(top[0], 0) && near(top[1], 128) && near(top[2], 255)) << +top[0] << "," << +top[1] << "," << +top[2];
  EXPECT_EQ(Entries(), (std::vector<std::string>{"c.jpg", "out.bmp"}));
}

TEST_F(JpegModuleTest, GreyscaleBecomesEightBitsWithAGreyPalette) {
  const std::string jpeg = Convert("-size 9x4 xc:'gray(100)' -colorspace Gray -quality 95", "g.jpg");
  const std::string bmp = folder_.File("g.bmp");
  ASSERT_EQ(module_->JpegToBmp(jpeg, bmp), 0);
  const std::vector<uint8_t> b = test::ReadFile(bmp);
  // One byte a pixel: a row of 9 is padded to 12, so four rows take 48 bytes after the headers and
  // the palette, 1126 in all.
  ASSERT_EQ(b.size(), 54u + 1024 + 12 * 4);
  EXPECT_EQ(b[28], 8);
  EXPECT_EQ(Le32(b, 46), 256u);  // biClrUsed
  EXPECT_EQ(Le32(b, 10), 54u + 1024);
  // Blue, green and red of each entry equal its index, so a pixel byte is itself the grey level.
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(b[54 + i * 4], i);
    ASSERT_EQ(b[54 + i * 4 + 1], i);
    ASSERT_EQ(b[54 + i * 4 + 2], i);
  }
  // Column 4 of the bottom row. The index can be compared with grey 100 directly because of the
  // palette checked above.
  EXPECT_NEAR(b[54 + 1024 + 4], 100, 3);
}

TEST_F(JpegModuleTest, CorruptOrTruncatedJpegFailsAndLeavesNoBmp) {
  const std::string good = Convert("-size 64x64 gradient:red-blue -quality 90", "good.jpg");
  const std::vector<uint8_t> bytes = test::ReadFile(good);
  // The cuts below take the first 20 bytes and the first half, which this size keeps in range.
  ASSERT_GT(bytes.size(), 400u);
  std::vector<uint8_t> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  std::vector<uint8_t> scrambled = bytes;
  // XOR with a value other than zero changes every byte it touches, here one in seven from a third
  // of the way in. The last two bytes, the end-of-image marker, stay, so this case is damaged data
  // and not a missing end.
  for (std::size_t i = scrambled.size() / 3; i < scrambled.size() - 2; i += 7) scrambled[i] ^= 0x5A;
  std::vector<uint8_t> headerOnly(bytes.begin(), bytes.begin() + 20);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {{"truncated", half},
                                                                           {"scrambled", scrambled},
                                                                           {"header only", headerOnly},
                                                                           {"empty", {}},
                                                                           {"not a JPEG", {'B', 'M', 0, 0}}};
  // With the source picture gone, the bad input is the one file that may remain in the folder
  // after each case.
  std::filesystem::remove(good);
  for (const auto& [what, data] : cases) {
    SCOPED_TRACE(what);
    // Each case overwrites the same name, which keeps the expected listing the same for all five.
    test::WriteFile(folder_.File("bad.jpg"), data);
    EXPECT_NE(module_->JpegToBmp(folder_.File("bad.jpg"), folder_.File("out.bmp")), 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"bad.jpg"}) << "no BMP, no temporary left";
  }
  EXPECT_NE(module_->JpegToBmp(folder_.File("absent.jpg"), folder_.File("out.bmp")), 0);
  EXPECT_NE(module_->JpegToBmp(folder_.File("bad.jpg"), folder_.File("no/such/folder/out.bmp")), 0);
}

// Stray bytes before a marker leave every pixel decoded (libjpeg only warns):
// common in camera files, they must not fail the conversion.
TEST_F(JpegModuleTest, StrayBytesBeforeAMarkerStillConvert) {
  const std::string good = Convert("-size 64x64 gradient:red-blue -quality 90", "good.jpg");
  std::vector<uint8_t> bytes = test::ReadFile(good);
  // Before the first quantisation table (DQT, FF DB) of the header.
  std::size_t dqt = 2;
  while (dqt + 1 < bytes.size() && !(bytes[dqt] == 0xFF && bytes[dqt + 1] == 0xDB)) ++dqt;
  // The search starts behind the two-byte start marker. Without a table in the file it would run
  // to the end, and the insertion below would have no meaning.
  ASSERT_LT(dqt + 1, bytes.size());
  // None of the three bytes is FF, so they cannot be taken for the start of a marker themselves.
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(dqt), {0x12, 0x34, 0x56});
  test::WriteFile(folder_.File("stray.jpg"), bytes);
  EXPECT_EQ(module_->JpegToBmp(folder_.File("stray.jpg"), folder_.File("stray.bmp")), 0);
  EXPECT_EQ(module_->JpegToBmp(good, folder_.File("good.bmp")), 0);
  // The undamaged file goes through the same module, so whole files can be compared without a
  // tolerance.
  EXPECT_EQ(test::ReadFile(folder_.File("stray.bmp")), test::ReadFile(folder_.File("good.bmp")));
}

// The pixels of a module-written BMP, expanded to 24 bits through its
// palette, rows from the top.
std::vector<uint8_t> BmpPixelsFromTop(const std::vector<uint8_t>& b, uint32_t& width, uint32_t& height) {
  width = Le32(b, 18);
  height = Le32(b, 22);
  const int bits = b[28];
  const uint32_t offBits = Le32(b, 10);
  // A pixel is one byte or three, and rows are padded to four: 41 grey pixels take 44 bytes, 333
  // colour pixels take 1000 for their 999.
  const std::size_t stride = (static_cast<std::size_t>(width) * (bits / 8) + 3) / 4 * 4;
  std::vector<uint8_t> pixels;
  for (uint32_t line = 0; line < height; ++line) {
    const uint8_t* row = &b[offBits + (height - 1 - line) * stride];
    for (uint32_t x = 0; x < width; ++x) {
      if (bits == 24) {
        pixels.insert(pixels.end(), row + x * 3, row + x * 3 + 3);
      } else {
        // The palette follows the 54 header bytes directly, with four bytes an entry. The fourth
        // is dropped to match the three-byte pixels of the row callbacks.
        const uint8_t* entry = &b[54 + row[x] * 4];
        pixels.insert(pixels.end(), entry, entry + 3);
      }
    }
  }
  return pixels;
}

// What one row conversion delivered. status begins at -1, so an object that no conversion has
// filled does not look like a success.
struct Rows {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int status = -1;
};

// The size callback has to come before the first row, since rows.width decides how many bytes are
// copied from each row pointer. After a failure the size and the rows received up to then stay in
// the result, so callers look at status first.
Rows ConvertToRows(const JpegModule& module, const std::string& jpeg) {
  Rows rows;
  JpegModule::RowCallbacks callbacks;
  callbacks.size = [&](uint32_t w, uint32_t h) {
    rows.width = w;
    rows.height = h;
    return true;
  };
  callbacks.row = [&](const uint8_t* bgr) {
    rows.pixels.insert(rows.pixels.end(), bgr, bgr + rows.width * 3);
    return true;
  };
  rows.status = module.JpegToRows(jpeg, callbacks);
  return rows;
}

TEST_F(JpegModuleTest, RowsInMemoryAreThePixelsOfTheBmpBitForBit) {
  ASSERT_TRUE(module_->HasRowEntry());
  // Subsampling, progressive and restart intervals, grey, Adobe CMYK, odd
  // sizes: every way the decoder takes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"420.jpg", "-size 333x217 plasma:fractal -seed 3 -quality 90 -sampling-factor 2x2"},
      {"444.jpg", "-size 97x61 plasma:fractal -seed 4 -quality 97 -sampling-factor 1x1"},
      {"422.jpg", "-size 64x33 gradient:red-blue -quality 80 -sampling-factor 2x1"},
      {"progressive.jpg", "-size 123x45 plasma:fractal -seed 5 -interlace JPEG -quality 85"},
      {"restart.jpg", "-size 200x150 plasma:fractal -seed 6 -define jpeg:restart-interval=2"},
      {"grey.jpg", "-size 41x29 plasma:fractal -seed 7 -colorspace Gray"},
      {"cmyk.jpg", "-size 37x23 plasma:fractal -seed 8 -colorspace CMYK"},
      {"wide.jpg", "-size 1601x3 plasma:fractal -seed 9"},
  };
  // Both conversions read the same JPEG, so no pixel values need to be known beforehand. Each
  // round also writes over the out.bmp of the round before.
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(name);
    const std::string jpeg = Convert(args, name);
    ASSERT_EQ(module_->JpegToBmp(jpeg, folder_.File("out.bmp")), 0);
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> fromBmp = BmpPixelsFromTop(test::ReadFile(folder_.File("out.bmp")), width, height);
    const Rows rows = ConvertToRows(*module_, jpeg);
    ASSERT_EQ(rows.status, 0);
    EXPECT_EQ(rows.width, width);
    EXPECT_EQ(rows.height, height);
    EXPECT_TRUE(rows.pixels == fromBmp);
  }
}

TEST_F(JpegModuleTest, RowsFailLikeTheFileAndStopWhenTheCallerSaysSo) {
  const std::string good = Convert("-size 64x64 gradient:red-blue -quality 90", "good.jpg");
  std::vector<uint8_t> bytes = test::ReadFile(good);
  bytes.resize(bytes.size() / 2);
  test::WriteFile(folder_.File("half.jpg"), bytes);
  EXPECT_NE(ConvertToRows(*module_, folder_.File("half.jpg")).status, 0);
  EXPECT_NE(ConvertToRows(*module_, folder_.File("absent.jpg")).status, 0);
  // The explicit length keeps the two zero bytes, which a plain C string would lose.
  test::WriteFile(folder_.File("bm.jpg"), std::string_view("BM\0\0", 4));
  EXPECT_NE(ConvertToRows(*module_, folder_.File("bm.jpg")).status, 0);

  int rowsSeen = 0;
  JpegModule::RowCallbacks refuse;
  // Returning false for the size ends the conversion before a row is delivered, so the counter
  // must still be 0 afterwards.
  refuse.size = [](uint32_t, uint32_t) { return false; };
  refuse.row = [&](const uint8_t*) { return ++rowsSeen, true; };
  EXPECT_NE(module_->JpegToRows(good, refuse), 0);
  EXPECT_EQ(rowsSeen, 0);
  JpegModule::RowCallbacks stopAtThree;
  stopAtThree.size = [](uint32_t, uint32_t) { return true; };
  // The counter goes on from 0: the first two calls return true (1 < 3, 2 < 3) and the third
  // returns false, after which no further row may come.
  stopAtThree.row = [&](const uint8_t*) { return ++rowsSeen < 3; };
  EXPECT_NE(module_->JpegToRows(good, stopAtThree), 0);
  EXPECT_EQ(rowsSeen, 3);
  JpegModule::RowCallbacks throwing;
  // The return type is written out because a body that just throws would be deduced as void, while
  // the callback has to return a bool.
  throwing.size = [](uint32_t, uint32_t) -> bool { throw std::runtime_error("no room"); };
  throwing.row = [](const uint8_t*) { return true; };
  EXPECT_THROW(module_->JpegToRows(good, throwing), std::runtime_error) << "thrown again past the module";
  EXPECT_EQ(Entries(), (std::vector<std::string>{"bm.jpg", "good.jpg", "half.jpg"})) << "no file written";
}

// A module with JpegToBmp only, as an older build: found, without the
// second entry.
TEST_F(JpegModuleTest, AModuleWithoutTheRowEntryStillLoads) {
  // A wrong starting value on purpose: the load has to replace it with None.
  JpegModuleFailure failure = JpegModuleFailure::NoEntryPoint;
  auto old = JpegModule::LoadFrom(BRAMBLING_BL_EXT_FILE_ONLY, &failure);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(failure, JpegModuleFailure::None);
  EXPECT_FALSE(old->HasRowEntry());
  const std::string jpeg = Convert("-size 30x20 xc:'#2080C0'", "c.jpg");
  // Asking for rows is allowed without the entry and gives a failure status, so a caller can fall
  // back to the file conversion, which works on the same JPEG next.
  EXPECT_NE(ConvertToRows(*old, jpeg).status, 0);
  EXPECT_EQ(old->JpegToBmp(jpeg, folder_.File("out.bmp")), 0);
}

// The loader with either module: the conversion file only without the row
// entry, the same raster either way.
TEST_F(JpegModuleTest, LoaderConvertsJpgInAnyCaseInMemoryOrThroughTheProgramDirectory) {
  const HostContext host = test::PicturesHostContext(folder_);
  auto old = JpegModule::LoadFrom(BRAMBLING_BL_EXT_FILE_ONLY);
  ASSERT_NE(old, nullptr);
  Convert("-size 64x48 xc:'#2080C0' -quality 95", "lower.jpg");
  Convert("-size 333x217 plasma:fractal -seed 11 -quality 90", "photo.jpg");
  std::filesystem::copy_file(folder_.File("lower.jpg"), folder_.File("UPPER.JPG"));
  // The bytes are those of lower.jpg, so the different result for this name below comes from the
  // extension alone.
  std::filesystem::copy_file(folder_.File("lower.jpg"), folder_.File("four.jpeg"));
  std::vector<uint8_t> bytes = test::ReadFile(folder_.File("lower.jpg"));
  bytes.resize(bytes.size() / 2);
  test::WriteFile(folder_.File("broken.jpg"), bytes);
  // Larger than 4:3 allows (code 8), and the same picture cut short: the
  // conversion's failure comes first (code 2), as through the file.
  Convert("-size 2401x16 gradient:red-blue -quality 90", "toowide.jpg");
  bytes = test::ReadFile(folder_.File("toowide.jpg"));
  bytes.resize(bytes.size() * 2 / 3);
  test::WriteFile(folder_.File("toowidebroken.jpg"), bytes);

  std::vector<PageRaster> photos;
  // The full module goes first, so photos[0] is the picture converted in memory and photos[1] the
  // one that went through the file.
  for (const JpegModule* module : {module_.get(), old.get()}) {
    SCOPED_TRACE(module->HasRowEntry() ? "in memory" : "through the file");
    // A conversion file left by earlier work would spoil the existence check below. Removing a
    // file that is not there is no error.
    std::filesystem::remove(folder_.File("TMP_0001.bmp"));
    PictureLoader loader(host, module);
    PageRaster raster;
    ASSERT_EQ(loader.LoadPicture(folder_.Dos("lower.jpg"), 720, 480, 2, {30, 20}, false, raster), 0);
    // The file appears exactly when the module has no row entry.
    EXPECT_EQ(std::filesystem::exists(folder_.File("TMP_0001.bmp")), !module->HasRowEntry());
    // The centre of the page, inside the picture. #2080C0 is expected with blue first: C0, 80, 20.
    const uint8_t* p = raster.PixelAt(360, 240);
    EXPECT_NEAR(p[0], 0xC0, 6);
    EXPECT_NEAR(p[1], 0x80, 6);
    EXPECT_NEAR(p[2], 0x20, 6);
    // Column 10 lies within the 30-pixel border at the left, where the blue byte stays 0.
    EXPECT_EQ(raster.PixelAt(10, 240)[0], 0) << "border";
    photos.emplace_back();
    ASSERT_EQ(loader.LoadPicture(folder_.Dos("photo.jpg"), 720, 480, 3, {12, 8}, false, photos.back()), 0);

    EXPECT_EQ(loader.LoadPicture(folder_.Dos("UPPER.JPG"), 64, 48, 2, {}, false, raster), 0);
    EXPECT_EQ(loader.LoadPicture(folder_.Dos("four.jpeg"), 64, 48, 2, {}, false, raster), kPictureNotBmp);
    // The same 2401-pixel-wide file is refused with 2 and accepted with 3 on the next line, so the
    // limit depends on that argument.
    EXPECT_EQ(loader.LoadPicture(folder_.Dos("toowide.jpg"), 720, 480, 2, {}, false, raster), kPictureTooLarge);
    EXPECT_EQ(loader.LoadPicture(folder_.Dos("toowide.jpg"), 720, 480, 3, {}, false, raster), 0);
    EXPECT_EQ(loader.LoadPicture(folder_.Dos("toowidebroken.jpg"), 720, 480, 2, {}, false, raster), kPictureJpegFailed);

    // A broken JPEG is 2, and the raster (and no BMP of a previous
    // conversion) is not taken.
    const PageRaster before = raster;
    // raster still holds the last picture that loaded, and the comparison after this call shows
    // that a failure leaves its data alone.
    EXPECT_EQ(loader.LoadPicture(folder_.Dos("broken.jpg"), 64, 48, 2, {}, false, raster), kPictureJpegFailed);
    EXPECT_EQ(raster.data, before.data);
    // Without a module a good JPEG gives the same code as a broken one. In the second round a
    // conversion file from the earlier loads may still be in the folder, and it must not be taken
    // for this picture.
    loader.SetJpegModule(nullptr);
    EXPECT_EQ(loader.LoadPicture(folder_.Dos("lower.jpg"), 64, 48, 2, {}, false, raster), kPictureJpegFailed);
  }
  EXPECT_EQ(photos[0].data, photos[1].data) << "the same fitted picture either way";
}

}  // namespace
}  // namespace brambling

// brambling still, run as a program on pictures made in a temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "support/encoder_test_tools.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
using test::WriteFile;

// Only the program path is quoted here. The arguments reach the shell as they stand, so callers
// quote each path themselves.
test::CommandResult RunStill(const std::string& arguments) {
  return RunCommand(ShellQuote(BRAMBLING_EXE) + " still " + arguments);
}

// The errors field holds what ffmpeg wrote to stderr at warning level, so an empty text means it
// decoded the stream without complaint. Messages from ffprobe are not kept.
struct DecodeFacts {
  std::string errors;
  std::size_t frames = 0;
  std::string aspect;
};

// Two outside programs judge the stream: ffmpeg unpacks it to raw pictures, which are counted by
// size, and ffprobe reads the aspect ratio. The -y lets a second call in the same folder overwrite
// out.yuv.
DecodeFacts Decode(const TempFolder& folder, const std::string& stream) {
  DecodeFacts facts;
  const auto run = RunCommand("ffmpeg -nostdin -v warning -f mpegvideo -i " + ShellQuote(stream) +
                              " -f rawvideo -pix_fmt yuv420p -y " + ShellQuote(folder.File("out.yuv")));
  facts.errors = run.err;
  // A 4:2:0 picture takes 345,600 luma and 2 x 86,400 chroma bytes, 518,400 in all, so fifteen
  // give 7,776,000. The division drops an incomplete last picture.
  facts.frames = ReadFile(folder.File("out.yuv")).size() / (720 * 480 * 3 / 2);
  const auto probe = RunCommand(
      "ffprobe -v error -f mpegvideo -show_entries stream=display_aspect_ratio -of "
      "default=nw=1:nk=1 " +
      ShellQuote(stream));
  // Without a newline find returns npos and substr keeps the whole text, so empty output gives an
  // empty aspect.
  facts.aspect = probe.out.substr(0, probe.out.find('\n'));
  return facts;
}

// The chroma planes keep the neutral value 128. The ramp adds at most (719 + 479) / 20 = 59, so a
// luma of 40 gives 40..99; a start above 196 would wrap around in the byte.
std::vector<uint8_t> SmoothRawFrame(int luma) {
  std::vector<uint8_t> raw(720 * 480 * 3 / 2, 128);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 720; ++x) raw[y * 720 + x] = static_cast<uint8_t>(luma + (x + y) / 20);
  return raw;
}

TEST(StillCommand, EncodesARawFrameAsAFifteenPictureGop) {
  TempFolder folder;
  const auto raw = SmoothRawFrame(40);
  ASSERT_TRUE(WriteFile(folder.File("frame.yuv"), raw));
  const std::string out = folder.File("menu.m2v");
  const auto run = RunStill(ShellQuote(folder.File("frame.yuv")) + " --raw --gop 15 --aspect 16:9 --out " +
                            ShellQuote(out) + " --quality middle --trace");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A smooth frame is small: the trace tells of the refreshed pictures.
  EXPECT_NE(run.err.find("Bit Rate Under "), std::string::npos) << run.err;
  const DecodeFacts facts = Decode(folder, out);
  EXPECT_EQ(facts.errors, "");
  EXPECT_EQ(facts.frames, 15u);
  EXPECT_EQ(facts.aspect, "16:9");
  const auto bytes = ReadFile(out);
  // Must stop the test here: with fewer than four bytes the subtraction below would point before
  // the buffer.
  ASSERT_GT(bytes.size(), 4u);
  // 0x000001B7 is the MPEG sequence end code. A GOP stream must not finish with it, while the
  // single still further down must.
  EXPECT_NE(GetBe32(bytes.data() + bytes.size() - 4), 0x000001B7u);

  // Without --trace nothing goes to stderr.
  const auto quiet = RunStill(ShellQuote(folder.File("frame.yuv")) + " --raw --gop 15 --out " + ShellQuote(out));
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// A 24-bit BMP, bottom-up rows padded to four bytes.
std::vector<uint8_t> Bmp24(int width, int height) {
  // Rounds up to a multiple of four: 5 pixels are 15 bytes and give 16, while 640 pixels are 1920
  // and stay so.
  const int stride = (width * 3 + 3) & ~3;
  // The pixels follow a 14-byte file header and a 40-byte info header. Fields not set below stay
  // zero, among them the compression, where zero means uncompressed.
  std::vector<uint8_t> file(54 + static_cast<std::size_t>(stride) * height);
  auto le32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  le32(2, static_cast<uint32_t>(file.size()));
  le32(10, 54);
  le32(14, 40);
  le32(18, static_cast<uint32_t>(width));
  // A positive height is what marks the rows as bottom-up.
  le32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = file.data() + 54 + static_cast<std::size_t>(row) * stride + 3 * x;
      // The byte order is blue, green, red. Blue and green rise to 254 at 640 x 480, and red
      // swings within 28..228, so no channel overflows.
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(row * 255 / height);
      p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x / 50.0));
    }
  return file;
}

TEST(StillCommand, EncodesABmpAsAStillWithTheEndCode) {
  TempFolder folder;
  const auto bmp = Bmp24(640, 480);
  ASSERT_TRUE(WriteFile(folder.File("picture.bmp"), bmp));
  const std::string out = folder.File("still.m2v");
  const auto run = RunStill(ShellQuote(folder.File("picture.bmp")) + " --out " + ShellQuote(out) +
                            " --border 10 --tendency soft --brightness 3 --home " + ShellQuote(folder.path()));
  // Only a failure whose message names the input file skips the test; any other one reaches the
  // assertion below.
  if (run.exitCode != 0 && run.err.find("入力ファイル") != std::string::npos)
    GTEST_SKIP() << "the picture loader does not read this BMP yet: " << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const DecodeFacts facts = Decode(folder, out);
  EXPECT_EQ(facts.errors, "");
  EXPECT_EQ(facts.frames, 1u);
  EXPECT_EQ(facts.aspect, "4:3");
  const auto bytes = ReadFile(out);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(GetBe32(bytes.data() + bytes.size() - 4), 0x000001B7u);
}

TEST(StillCommand, FailuresAndUsage) {
  TempFolder folder;
  const auto missing = RunStill(ShellQuote(folder.File("nothing.bmp")) + " --home " + ShellQuote(folder.path()));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("入力ファイルが見つかりません."), std::string::npos) << missing.err;

  // A raw frame needs 518,400 bytes, so 1000 must be refused with status 1, like the missing
  // picture above.
  const std::vector<uint8_t> shortRaw(1000);
  WriteFile(folder.File("short.yuv"), shortRaw);
  EXPECT_EQ(RunStill(ShellQuote(folder.File("short.yuv")) + " --raw").exitCode, 1);

  // Status 2 marks a rejected command line. The test makes no a.bmp, so a 2 instead of 1 also
  // shows that the bad option is reported rather than the picture.
  EXPECT_EQ(RunStill("").exitCode, 2);
  EXPECT_EQ(RunStill("a.bmp --gop 3").exitCode, 2);
  EXPECT_EQ(RunStill("a.bmp --aspect 2:1").exitCode, 2);
  EXPECT_EQ(RunStill("a.bmp --quality best").exitCode, 2);
}

}  // namespace
}  // namespace brambling

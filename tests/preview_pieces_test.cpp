// The pieces of the disc preview one by one: reading packs and gathering
// subpicture units, libavcodec's reading of the units our encoder writes,
// the composition of video, subpicture and highlight, the colour
// conversion back to red, green and blue, and commands in words.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/frame_buffers.h"
#include "encode/subpicture_encoder.h"
#include "picture/picture_input.h"
#include "playback/command_text.h"
#include "preview/pack_reader.h"
#include "preview/picture_composer.h"
#include "preview/subpicture_decoder.h"

namespace brambling {
namespace {

HighlightMask MaskWithButtons() {
  HighlightMask mask;
  mask.Clear();
  for (int y = 100; y < 140; ++y)
    for (int x = 70; x < 270; ++x) mask.At(x, y) = 1;
  for (int y = 300; y < 320; ++y)  // text-like: every third pixel
    for (int x = 400; x < 719; x += 3) mask.At(x, y) = 1;
  mask.At(719, 2) = 1;  // the last pixel of the first line shown
  mask.At(5, 1) = 1;    // line 1 is never shown
  mask.At(6, 478) = 1;  // nor line 478
  return mask;
}

TEST(PreviewSubpicture, UnitsOurEncoderPacksAreGatheredAndDecodedToTheMaskWithTheirDisplayControl) {
  const HighlightMask mask = MaskWithButtons();
  SubpictureUnit unit;
  SubpicturePacks packs;
  ASSERT_EQ(EncodeHighlightPattern(mask, unit, packs), 0);
  ASSERT_GE(packs.count, 1);

  SubpictureAssembler assembler;
  int completed = 0;
  for (int i = 0; i < packs.count; ++i) {
    const std::vector<PesPayload> payloads = ReadPack(packs.Pack(i));
    ASSERT_EQ(payloads.size(), 1u) << "pack " << i;
    EXPECT_EQ(payloads[0].kind, PesPayload::Kind::Subpicture);
    EXPECT_EQ(payloads[0].substream, 0);
    EXPECT_EQ(payloads[0].pts.has_value(), i == 0);
    if (i == 0) {
      EXPECT_EQ(*payloads[0].pts, kSubpicturePts);
    }
    completed += assembler.Add(payloads[0]);
  }
  ASSERT_EQ(completed, 1);
  EXPECT_EQ(assembler.Unit(), unit.bytes);

  SubpictureDecoder decoder;
  ASSERT_TRUE(decoder.ok());
  SubpictureBitmap bitmap;
  ASSERT_TRUE(decoder.Decode(assembler.Unit(), bitmap));
  EXPECT_TRUE(bitmap.forced);
  EXPECT_EQ(bitmap.x, 0);
  EXPECT_EQ(bitmap.y, kSubpictureFirstLine);
  EXPECT_EQ(bitmap.width, 720);
  EXPECT_EQ(bitmap.height, kSubpictureLastLine - kSubpictureFirstLine + 1);
  // Set colours 03 32 10 and contrasts 04 FF 00: values 0..3 show palette
  // entries 0, 1, 2, 3 with contrasts 0, 0, 15, 15.
  EXPECT_EQ(bitmap.colour, (std::array<uint8_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(bitmap.contrast, (std::array<uint8_t, 4>{0, 0, 15, 15}));
  int wrong = 0;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const bool shownLine = y >= kSubpictureFirstLine && y <= kSubpictureLastLine;
      wrong += bitmap.ValueAt(x, y) != (shownLine ? mask.At(x, y) : 0);
    }
  EXPECT_EQ(wrong, 0);
}

// A pack with one PES packet of the stream, its header data, then payload.
std::vector<uint8_t> Pack(uint8_t stream, const std::vector<uint8_t>& header, const std::vector<uint8_t>& payload,
                          int declaredLengthExtra = 0) {
  std::vector<uint8_t> p = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
  const std::size_t length = 3 + header.size() + payload.size() + declaredLengthExtra;
  const std::vector<uint8_t> pes = {0x00,
                                    0x00,
                                    0x01,
                                    stream,
                                    static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x81,
                                    static_cast<uint8_t>(header.empty() ? 0x00 : 0x80),
                                    static_cast<uint8_t>(header.size())};
  p.insert(p.end(), pes.begin(), pes.end());
  p.insert(p.end(), header.begin(), header.end());
  p.insert(p.end(), payload.begin(), payload.end());
  p.resize(kSectorSize, 0xFF);
  return p;
}

TEST(PreviewPacks, VideoWithItsTimeStampOtherStreamsLeftOutAndLengthsBeyondThePackRefused) {
  const std::vector<uint8_t> pts6006 = {0x21, 0x00, 0x01, 0x2E, 0xED};
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  const std::vector<uint8_t> pack = Pack(0xE0, pts6006, bytes);
  const auto video = ReadPack(pack.data());
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0].kind, PesPayload::Kind::Video);
  ASSERT_TRUE(video[0].pts.has_value());
  EXPECT_EQ(*video[0].pts, 6006);
  EXPECT_EQ(std::vector<uint8_t>(video[0].data, video[0].data + video[0].size), bytes);

  EXPECT_TRUE(ReadPack(Pack(0xC0, {}, bytes).data()).empty());               // MPEG audio
  EXPECT_TRUE(ReadPack(Pack(0xBD, {}, {0x80, 1, 2, 3}).data()).empty());     // AC-3 substream
  EXPECT_TRUE(ReadPack(Pack(0xE0, {}, bytes, kSectorSize).data()).empty());  // longer than the pack
  std::vector<uint8_t> notAPack(kSectorSize, 0);
  EXPECT_TRUE(ReadPack(notAPack.data()).empty());
  // A header data length past the packet's end.
  std::vector<uint8_t> broken = Pack(0xE0, pts6006, bytes);
  broken[14 + 8] = 0xF0;
  EXPECT_TRUE(ReadPack(broken.data()).empty());
}

TEST(PreviewPacks, SubpictureUnitsAreCutToTheirSizeAndANewTimeStampStartsAgain) {
  SubpictureAssembler assembler;
  const std::vector<uint8_t> first = {0x00, 0x08, 0xAA, 0xBB}, rest = {0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22};
  PesPayload a{PesPayload::Kind::Subpicture, 0, int64_t{100}, first.data(), first.size()};
  PesPayload b{PesPayload::Kind::Subpicture, 0, std::nullopt, rest.data(), rest.size()};
  EXPECT_FALSE(assembler.Add(a));
  EXPECT_TRUE(assembler.Add(b));
  EXPECT_EQ(assembler.Unit(), (std::vector<uint8_t>{0x00, 0x08, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
  EXPECT_EQ(assembler.UnitPts(), 100);
  // A unit cut short by a new time stamp is dropped.
  EXPECT_FALSE(assembler.Add(a));
  EXPECT_FALSE(assembler.Add(a));
  EXPECT_TRUE(assembler.Add(b));
  // A size below the four header bytes is no unit.
  const std::vector<uint8_t> tiny = {0x00, 0x02, 0, 0};
  EXPECT_FALSE(assembler.Add({PesPayload::Kind::Subpicture, 0, int64_t{1}, tiny.data(), tiny.size()}));
  EXPECT_TRUE(assembler.Unit().empty());
}

// A grey 720 x 480 video picture of luma v.
VideoPicture GreyPicture(int width, uint8_t v) {
  VideoPicture p;
  p.width = width;
  p.height = 480;
  p.y.assign(static_cast<std::size_t>(width) * 480, v);
  p.cb.assign(static_cast<std::size_t>(p.ChromaWidth()) * 240, 128);
  p.cr.assign(static_cast<std::size_t>(p.ChromaWidth()) * 240, 128);
  return p;
}

TEST(PreviewComposer, HighlightColoursApplyInsideTheButtonAndTheUnitsOwnOutside) {
  const VideoPicture video = GreyPicture(720, 100);
  SubpictureBitmap sp;
  sp.shown = true;
  sp.x = 10, sp.y = 10, sp.width = 100, sp.height = 10;
  sp.values.assign(1000, 1);  // all pattern
  for (int x = 0; x < 100; x += 2) sp.values[x] = 0;
  sp.colour = {0, 1, 2, 3};
  sp.contrast = {0, 15, 0, 0};  // pattern opaque in palette entry 1
  PgcPalette palette{};
  palette[1] = 0x00C08080;  // Y 192
  palette[4] = 0x00204060;  // Y 32, Cr 64, Cb 96
  palette[5] = 0x00E08080;  // Y 224
  HighlightArea area;
  area.shown = true;
  area.x0 = 50, area.x1 = 59, area.y0 = 10, area.y1 = 19;
  // Pattern colour 4 at contrast 7, background colour 5 at contrast 15.
  area.colours = 0x00450070 | 0x0000000F;
  ShownPicture out;
  ComposePicture(&video, &sp, palette, area, DisplayAspect::FourByThree, out);
  ASSERT_EQ(out.width, 720);
  ASSERT_EQ(out.height, 480);
  EXPECT_EQ(out.y[out.At(5, 5)], 100);                            // no subpicture there
  EXPECT_EQ(out.y[out.At(11, 10)], 192);                          // pattern, the unit's own colour
  EXPECT_EQ(out.y[out.At(10, 10)], 100);                          // background, contrast 0
  EXPECT_EQ(out.y[out.At(51, 10)], (100 * 8 + 32 * 8 + 8) / 16);  // pattern: 8/16 of colour 4
  EXPECT_EQ(out.cr[out.At(51, 10)], (128 * 8 + 64 * 8 + 8) / 16);
  EXPECT_EQ(out.cb[out.At(51, 10)], (128 * 8 + 96 * 8 + 8) / 16);
  EXPECT_EQ(out.y[out.At(50, 10)], 224);  // background inside: colour 5, opaque
  EXPECT_EQ(out.y[out.At(60, 10)], 100);  // just right of the button: background again
  EXPECT_EQ(out.y[out.At(50, 20)], 100);  // below the unit
  // Contrast k mixes (k + 1) / 16, 0 nothing, 15 all.
  EXPECT_EQ(MixSample(0, 160, 0), 0);
  EXPECT_EQ(MixSample(0, 160, 1), 20);
  EXPECT_EQ(MixSample(0, 160, 15), 160);
  EXPECT_EQ(MixSample(200, 40, 15), 40);
}

TEST(PreviewComposer, NarrowPicturesFillTheMiddleAndTheDisplayWidthFollowsTheAspect) {
  VideoPicture half = GreyPicture(352, 50);
  for (int y = 0; y < 480; ++y) half.y[static_cast<std::size_t>(y) * 352 + 351] = 200;
  ShownPicture out;
  ComposePicture(&half, nullptr, PgcPalette{}, HighlightArea{}, DisplayAspect::SixteenByNine, out);
  EXPECT_EQ(out.width, 720);
  EXPECT_EQ(out.y[out.At(7, 0)], 16);  // black beside the 704 columns
  EXPECT_EQ(out.y[out.At(8, 0)], 50);
  EXPECT_EQ(out.y[out.At(711, 0)], 200);
  EXPECT_EQ(out.y[out.At(712, 0)], 16);
  EXPECT_EQ(out.DisplayWidth(), 853);
  ComposePicture(nullptr, nullptr, PgcPalette{}, HighlightArea{}, DisplayAspect::FourByThree, out);
  EXPECT_EQ(out.height, 480);
  EXPECT_EQ(out.DisplayWidth(), 640);
}

TEST(PreviewColour, FullRangeTurnsTheEncodersSamplesBackIntoTheirColours) {
  const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF,
                              0xFFFF00, 0x00FFFF, 0xE0C040, 0x4080C0, 0xC09070, 0x102030};
  for (uint32_t rgb : colours) {
    PageRaster raster;
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) {
        uint8_t* p = raster.PixelAt(x, y);
        p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
      }
    SampleFrame frame;
    ConvertRasterToSamples(raster, 0, 0, 0, frame);
    const int16_t* s = frame.Row(0);
    uint8_t back[3];
    SampleToRgb(s[0], s[1], s[2], SampleRange::Full, back);
    // Within the rounding of the encoder's integer conversion (chroma
    // truncated towards zero).
    EXPECT_NEAR(back[0], int(rgb >> 16), 3) << std::hex << rgb;
    EXPECT_NEAR(back[1], int((rgb >> 8) & 0xFF), 3) << std::hex << rgb;
    EXPECT_NEAR(back[2], int(rgb & 0xFF), 3) << std::hex << rgb;
  }
  // Studio range: 16 is black, 235 white, 128/128 grey.
  uint8_t rgb[3];
  SampleToRgb(16, 128, 128, SampleRange::Studio, rgb);
  EXPECT_EQ(rgb[0], 0);
  SampleToRgb(235, 128, 128, SampleRange::Studio, rgb);
  EXPECT_EQ(rgb[1], 255);
  SampleToRgb(126, 128, 128, SampleRange::Studio, rgb);
  EXPECT_EQ(rgb[2], 128);
}

TEST(PreviewCommandText, CommandsInWords) {
  struct Case {
    std::array<uint8_t, 8> bytes;
    const char* text;
  };
  const Case cases[] = {
      {{0x30, 0x02, 0, 0, 0, 0x05, 0, 0}, "JumpTT 5"},
      {{0x30, 0x03, 0, 0, 0, 0x02, 0, 0}, "JumpVTS_TT 2"},
      {{0x30, 0x05, 0, 0x03, 0, 0x01, 0, 0}, "JumpVTS_PTT 1:3"},
      {{0x30, 0x06, 0, 0, 0, 0, 0, 0}, "JumpSS FP"},
      {{0x30, 0x06, 0, 0, 0, 0x42, 0, 0}, "JumpSS VMGM (title menu)"},
      {{0x30, 0x06, 0, 0x04, 0, 0xC0, 0, 0}, "JumpSS VMGM (pgc 4)"},
      {{0x30, 0x06, 0, 0x01, 0x02, 0x87, 0, 0}, "JumpSS VTSM (vts 2, title 1, chapter menu)"},
      {{0x30, 0x08, 0, 0, 0x01, 0x83, 0, 0}, "CallSS VTSM (root menu, resume cell 1)"},
      {{0x30, 0x01, 0, 0, 0, 0, 0, 0}, "Exit"},
      {{0x20, 0x04, 0, 0, 0, 0, 0, 0x03}, "LinkPGCN 3"},
      {{0x20, 0x01, 0, 0, 0, 0, 0x08, 0x01}, "LinkTopC (button 2)"},
      {{0x20, 0x06, 0, 0, 0, 0, 0, 0x02}, "LinkPGN 2"},
      {{0x51, 0x01, 0, 0x80, 0, 0, 0x04, 0x01}, "SetSTN"},
      {{0x00, 0x00, 0, 0, 0, 0, 0, 0}, "NOP"},
      {{0x71, 0x00, 0, 0x01, 0, 0x05, 0, 0}, "Set GPRM"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeNavCommand(c.bytes), c.text) << NavCommandHex(c.bytes);
  EXPECT_EQ(NavCommandHex({0x30, 0x06, 0x00, 0x01, 0x01, 0x83, 0x00, 0x0F}), "30 06 00 01 01 83 00 0F");
}

}  // namespace
}  // namespace brambling

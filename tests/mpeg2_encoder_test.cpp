#include "encode/mpeg2_encoder.h"
#include "picture/picture_input.h"
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "support/encoder_test_tools.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::RecordingTrace;

using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
using test::WriteFile;

constexpr std::size_t kDecodedFrameSize = 720 * 480 * 3 / 2;

struct Decoded {
  std::string errors;  // ffmpeg's stderr at -v warning
  std::vector<std::vector<uint8_t>> frames;
  nlohmann::json stream;  // ffprobe's facts of the video stream
};

Decoded DecodeWithFfmpeg(const GopStream& gop) {
  TempFolder folder;
  const std::string input = folder.File("gop.m2v"), output = folder.File("frames.yuv");
  EXPECT_TRUE(WriteFile(input, {gop.data(), gop.length()}));
  Decoded decoded;
  const auto run = RunCommand("ffmpeg -nostdin -v warning -f mpegvideo -i " + ShellQuote(input) +
                              " -f rawvideo -pix_fmt yuv420p -y " + ShellQuote(output));
  decoded.errors = run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto bytes = ReadFile(output);
  for (std::size_t at = 0; at + kDecodedFrameSize <= bytes.size(); at += kDecodedFrameSize)
    decoded.frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + kDecodedFrameSize));
  EXPECT_EQ(bytes.size() % kDecodedFrameSize, 0u);
  const auto probe = RunCommand(
      "ffprobe -v error -select_streams v:0 -show_entries "
      "stream=codec_name,profile,width,height,display_aspect_ratio,r_frame_rate "
      "-f mpegvideo -of json " +
      ShellQuote(input));
  EXPECT_EQ(probe.exitCode, 0) << probe.err;
  const auto facts = nlohmann::json::parse(probe.out, nullptr, false);
  if (facts.is_object() && facts.contains("streams") && !facts["streams"].empty()) decoded.stream = facts["streams"][0];
  return decoded;
}

// PSNR of the decoded planes against the frame we encoded (chroma from the
// top-left pixel of each 2 x 2 group).
double Psnr(const std::vector<uint8_t>& decoded, const SampleFrame& frame) {
  double squared = 0;
  std::size_t count = 0;
  const uint8_t* luma = decoded.data();
  const uint8_t* cb = luma + 720 * 480;
  const uint8_t* cr = cb + 360 * 240;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 720; ++x) {
      const int16_t* p = frame.Row(y) + 3 * x;
      double d = luma[y * 720 + x] - p[0];
      squared += d * d;
      ++count;
      if (x % 2 == 0 && y % 2 == 0) {
        d = cb[(y / 2) * 360 + x / 2] - p[1];
        squared += d * d;
        d = cr[(y / 2) * 360 + x / 2] - p[2];
        squared += d * d;
        count += 2;
      }
    }
  const double mse = squared / static_cast<double>(count);
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// Flat grey with one macroblock of 0/255 noise: small as a picture, but
// that macroblock takes many bits.
void FlatWithOneBusyMacroblock(SampleFrame& frame) {
  uint32_t state = 99;
  test::FillFrame(frame, [&](int x, int y) {
    state = state * 1664525u + 1013904223u;
    const bool busy = x >= 320 && x < 336 && y >= 240 && y < 256;
    return std::make_tuple(busy ? ((state >> 31) ? 255 : 0) : 128, 128, 128);
  });
}

void LumaNoiseFrame(SampleFrame& frame) {
  uint32_t state = 3;
  test::FillFrame(frame, [&](int, int) {
    state = state * 1664525u + 1013904223u;
    return std::make_tuple(static_cast<int>(state >> 24), 128, 128);
  });
}

void BinaryNoiseFrame(SampleFrame& frame) {
  uint32_t state = 5;
  test::FillFrame(frame, [&](int, int) {
    auto bit = [&] {
      state = state * 1664525u + 1013904223u;
      return (state >> 31) ? 255 : 0;
    };
    return std::make_tuple(bit(), bit(), bit());
  });
}

struct Encoded {
  GopStream stream;
  int q = 0;
  std::vector<std::string> trace;
  std::vector<PictureReport> reports;
};

std::unique_ptr<Encoded> Encode(const SampleFrame& frame, int aspect, int pictureCount, bool endSequence, int q,
                                EncodeOptions options = {}, Mpeg2EncoderConfig config = {}) {
  auto result = std::make_unique<Encoded>();
  RecordingTrace trace;
  Mpeg2StillEncoder encoder(&trace, config);
  encoder.SetOptions(options);
  encoder.LoadFrame(frame);
  result->q = q;
  encoder.EncodeGop(aspect, pictureCount, endSequence, result->q, result->stream);
  result->trace = trace.lines;
  result->reports = encoder.lastReports();
  return result;
}

struct FormCase {
  int aspect;
  int pictureCount;
  bool endSequence;
  const char* displayAspect;
};

class GopForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(GopForms, FfmpegDecodesWhatWasEncoded) {
  const FormCase c = GetParam();
  SampleFrame frame;
  test::SmoothFrame(frame);
  const auto encoded = Encode(frame, c.aspect, c.pictureCount, c.endSequence, 2);
  const GopStream& gop = encoded->stream;
  ASSERT_GT(gop.length(), 0u);

  // Picture starts and headers as the pattern gives them.
  for (int k = 0; k < c.pictureCount; ++k) {
    const uint8_t* p = gop.data() + gop.pictureOffset[k];
    ASSERT_EQ(GetBe32(p), 0x00000100u) << "picture " << k;
    const int temporalReference = (p[4] << 2) | (p[5] >> 6);
    const int codingType = (p[5] >> 3) & 7;
    EXPECT_EQ(temporalReference, kGopPattern[k].temporalReference) << k;
    EXPECT_EQ(codingType, static_cast<int>(kGopPattern[k].codingType)) << k;
  }
  const uint8_t* end = gop.data() + gop.length() - 4;
  if (c.endSequence)
    EXPECT_EQ(GetBe32(end), 0x000001B7u);
  else
    EXPECT_NE(GetBe32(end), 0x000001B7u);

  const Decoded decoded = DecodeWithFfmpeg(gop);
  EXPECT_EQ(decoded.errors, "");
  ASSERT_EQ(decoded.frames.size(), static_cast<std::size_t>(c.pictureCount));
  EXPECT_EQ(decoded.stream.value("codec_name", ""), "mpeg2video");
  EXPECT_EQ(decoded.stream.value("profile", ""), "Main");
  EXPECT_EQ(decoded.stream.value("width", 0), 720);
  EXPECT_EQ(decoded.stream.value("height", 0), 480);
  EXPECT_EQ(decoded.stream.value("display_aspect_ratio", ""), c.displayAspect);
  EXPECT_EQ(decoded.stream.value("r_frame_rate", ""), "30000/1001");
  EXPECT_GE(Psnr(decoded.frames[0], frame), 40.0);
  // P and B pictures repeat the I picture.
  for (std::size_t i = 1; i < decoded.frames.size(); ++i)
    EXPECT_LE(MaxDifference(decoded.frames[i], decoded.frames[0]), 1) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Encoder, GopForms,
                         ::testing::Values(FormCase{Aspect4x3, 1, true, "4:3"}, FormCase{Aspect16x9, 1, false, "16:9"},
                                           FormCase{Aspect4x3, 15, false, "4:3"},
                                           FormCase{Aspect16x9, 15, false, "16:9"}));

TEST(RateControl, TooLargePictureRisesOneStepPerAttempt) {
  SampleFrame frame;
  LumaNoiseFrame(frame);
  const auto encoded = Encode(frame, Aspect4x3, 1, true, 2);
  const int finalQ = encoded->q;
  ASSERT_GT(finalQ, 2);
  ASSERT_LT(finalQ, 31);
  ASSERT_EQ(encoded->trace.size(), static_cast<std::size_t>(finalQ - 2));
  for (int i = 0; i < finalQ - 2; ++i) {
    int bits = 0, maxBits = 0, overflow = -1, q = 0;
    ASSERT_EQ(std::sscanf(encoded->trace[i].c_str(),
                          "Bit Rate Over %d, MB_BitsMax=%d, OverFlow=%d, Quantiser_scale_code=%d\n", &bits, &maxBits,
                          &overflow, &q),
              4)
        << encoded->trace[i];
    EXPECT_EQ(q, 2 + i);
    EXPECT_GT(static_cast<uint64_t>(bits), kPictureBitLimit);
    EXPECT_EQ(encoded->trace[i].back(), '\n');
  }
  EXPECT_EQ(encoded->reports[0].attempts, finalQ - 1);
  EXPECT_LE(encoded->reports[0].bits, kPictureBitLimit);
  // The slices carry the final q.
  const Decoded decoded = DecodeWithFfmpeg(encoded->stream);
  EXPECT_EQ(decoded.errors, "");
  EXPECT_EQ(decoded.frames.size(), 1u);
}

TEST(RateControl, QuantiserScaleCode31IsAcceptedEvenWhenTooLarge) {
  SampleFrame frame;
  BinaryNoiseFrame(frame);
  const auto encoded = Encode(frame, Aspect4x3, 15, false, 30);
  EXPECT_EQ(encoded->q, 31);
  ASSERT_EQ(encoded->trace.size(), 2u);
  EXPECT_NE(encoded->trace[0].find("Quantiser_scale_code=30\n"), std::string::npos) << encoded->trace[0];
  EXPECT_NE(encoded->trace[1].find("Quantiser_scale_code=31\n"), std::string::npos) << encoded->trace[1];
  EXPECT_GT(encoded->reports[0].bits, kPictureBitLimit);
  EXPECT_EQ(encoded->reports[0].quantiserScaleCode, 31);
  // The GOP goes on after it.
  const Decoded decoded = DecodeWithFfmpeg(encoded->stream);
  EXPECT_EQ(decoded.errors, "");
  EXPECT_EQ(decoded.frames.size(), 15u);
}

TEST(RateControl, FlatPictureSetsRefreshForTheNextPicture) {
  SampleFrame frame;
  test::FlatFrame(frame, 128);
  const auto encoded = Encode(frame, Aspect4x3, 15, false, 6);
  EXPECT_EQ(encoded->q, 6);
  EXPECT_EQ(encoded->reports[0].attempts, 1);
  ASSERT_FALSE(encoded->trace.empty());
  const int iPictureEnd = static_cast<int>(encoded->stream.pictureOffset[1]) * 8;
  EXPECT_EQ(encoded->trace[0], "Bit Rate Under " + std::to_string(iPictureEnd) + ", Picture=0\n");
  EXPECT_TRUE(encoded->reports[1].refresh);
  // Picture 1 (a B picture) is all intra: as large as the I picture but
  // for the longer macroblock_type code.
  const uint64_t iBits = encoded->reports[0].bits, bBits = encoded->reports[1].bits;
  // (each of the 30 slices ends on a byte boundary)
  EXPECT_GE(bBits, iBits + 1350 * 4 - 30 * 8);
  EXPECT_LE(bBits, iBits + 1350 * 4 + 30 * 8 + 8);
  const Decoded decoded = DecodeWithFfmpeg(encoded->stream);
  EXPECT_EQ(decoded.errors, "");
  ASSERT_EQ(decoded.frames.size(), 15u);
  for (std::size_t i = 1; i < decoded.frames.size(); ++i)
    EXPECT_LE(MaxDifference(decoded.frames[i], decoded.frames[0]), 1) << "frame " << i;
}

TEST(RateControl, StrictBitLimitBoundsTheLargestMacroblock) {
  SampleFrame frame;
  FlatWithOneBusyMacroblock(frame);
  EncodeOptions loose, strict;
  strict.strictBitLimit = 1;
  const auto allowed = Encode(frame, Aspect4x3, 1, true, 2, loose);
  EXPECT_EQ(allowed->q, 2);
  EXPECT_EQ(allowed->reports[0].attempts, 1);
  EXPECT_GT(allowed->reports[0].maxMacroblockBits, kMacroblockBitLimit);
  EXPECT_TRUE(allowed->trace.empty() || allowed->trace[0].rfind("Bit Rate Under", 0) == 0);

  const auto limited = Encode(frame, Aspect4x3, 1, true, 2, strict);
  EXPECT_GT(limited->q, 2);
  EXPECT_LE(limited->reports[0].maxMacroblockBits, kMacroblockBitLimit);
  EXPECT_EQ(limited->reports[0].attempts, limited->q - 1);
  int overLines = 0;
  for (const auto& line : limited->trace) overLines += line.rfind("Bit Rate Over", 0) == 0;
  EXPECT_EQ(overLines, limited->q - 2);
}

// Without a trace, an attempt that must be rejected stops early: the GOP,
// the final q and what the rate control reports of every picture are those
// of the traced encode, which codes every attempt whole.
TEST(RateControl, AttemptsStoppedEarlyWithoutATraceGiveTheTracedResult) {
  std::vector<std::pair<std::string, SampleFrame>> frames(4);
  frames[0].first = "luma noise";
  LumaNoiseFrame(frames[0].second);
  frames[1].first = "binary noise";
  BinaryNoiseFrame(frames[1].second);
  frames[2].first = "one busy macroblock";
  FlatWithOneBusyMacroblock(frames[2].second);
  frames[3].first = "noise";
  test::NoiseFrame(frames[3].second, 7);
  // With a pool the quantisers after a rejected one are tried at once.
  WorkerPool pool(4), two(2), wide(9);
  struct Setup {
    const char* name;
    Mpeg2EncoderConfig config;
  };
  const Setup setups[] = {{"one thread", {}},
                          {"pool", {.pool = &pool}},
                          {"pool, no kept slices", {.pool = &pool, .reuseSlices = false}},
                          {"two workers", {.pool = &two, .reuseSlices = false}},
                          {"nine workers", {.pool = &wide, .reuseSlices = false}}};
  for (const auto& [name, frame] : frames)
    for (const Setup& setup : setups)
      for (int pictureCount : {1, 15})
        for (int strict : {0, 1}) {
          SCOPED_TRACE(name + ", " + setup.name + ", " + std::to_string(pictureCount) + " pictures, strict " +
                       std::to_string(strict));
          EncodeOptions options;
          options.strictBitLimit = strict;
          const int startQ = name == "binary noise" ? 26 : 2;
          const auto traced = Encode(frame, Aspect4x3, pictureCount, pictureCount == 1, startQ, options, setup.config);
          Encoded untraced;
          Mpeg2StillEncoder encoder(nullptr, setup.config);
          encoder.SetOptions(options);
          encoder.LoadFrame(frame);
          untraced.q = startQ;
          encoder.EncodeGop(Aspect4x3, pictureCount, pictureCount == 1, untraced.q, untraced.stream);
          ASSERT_EQ(untraced.stream.length(), traced->stream.length());
          EXPECT_EQ(0, std::memcmp(untraced.stream.data(), traced->stream.data(), traced->stream.length()));
          EXPECT_EQ(untraced.q, traced->q);
          EXPECT_EQ(untraced.stream.pictureOffset, traced->stream.pictureOffset);
          const std::vector<PictureReport>& reports = encoder.lastReports();
          ASSERT_EQ(reports.size(), traced->reports.size());
          for (std::size_t k = 0; k < reports.size(); ++k) {
            EXPECT_EQ(reports[k].quantiserScaleCode, traced->reports[k].quantiserScaleCode) << k;
            EXPECT_EQ(reports[k].attempts, traced->reports[k].attempts) << k;
            EXPECT_EQ(reports[k].refresh, traced->reports[k].refresh) << k;
            EXPECT_EQ(reports[k].bits, traced->reports[k].bits) << k;
            EXPECT_EQ(reports[k].maxMacroblockBits, traced->reports[k].maxMacroblockBits) << k;
            EXPECT_EQ(reports[k].overflow, traced->reports[k].overflow) << k;
          }
          // Nothing of a stopped attempt is left past the GOP.
          for (std::size_t i = untraced.stream.length(); i < untraced.stream.dirtyBytes; ++i)
            ASSERT_EQ(untraced.stream.bytes[i], 0) << i;
        }
}

TEST(RateControl, TendencyChangesTheQuantisingNotTheHeader) {
  SampleFrame frame;
  test::DetailedFrame(frame);
  std::vector<std::unique_ptr<Encoded>> byTendency;
  for (int tendency = 0; tendency <= 2; ++tendency) {
    EncodeOptions options;
    options.qualityTendency = tendency;
    byTendency.push_back(Encode(frame, Aspect4x3, 1, true, 8, options));
    EXPECT_EQ(byTendency.back()->reports[0].attempts, 1);
  }
  const GopStream& sharp = byTendency[2]->stream;
  const std::size_t headerLength = sharp.pictureOffset[0];
  // The sequence header carries the sent matrix in zig-zag order.
  for (int k = 0; k < 64; ++k) {
    const int bit = 95 + 8 * k;  // after load_intra_quantiser_matrix
    const int value = ((sharp.data()[bit / 8] << 8 | sharp.data()[bit / 8 + 1]) >> (8 - bit % 8)) & 0xFF;
    EXPECT_EQ(value, kSentIntraMatrix[kZigzagScan[k]]) << k;
  }
  for (int tendency = 0; tendency < 2; ++tendency) {
    const GopStream& other = byTendency[tendency]->stream;
    EXPECT_EQ(std::vector<uint8_t>(other.data(), other.data() + headerLength),
              std::vector<uint8_t>(sharp.data(), sharp.data() + headerLength));
    EXPECT_LT(other.length(), sharp.length()) << "tendency " << tendency;
    const Decoded decoded = DecodeWithFfmpeg(other);
    EXPECT_EQ(decoded.errors, "");
    EXPECT_EQ(decoded.frames.size(), 1u);
  }
  EXPECT_LT(byTendency[0]->stream.length(), byTendency[1]->stream.length());
}

// The bits of a string of '0' and '1' (blanks ignored), padded with zeros
// to a byte boundary.
std::vector<uint8_t> Bits(const std::string& text) {
  std::vector<uint8_t> bytes;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) bytes.push_back(0);
    if (c == '1') bytes.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return bytes;
}

std::string BitString(int value, int n) {
  std::string text;
  for (int i = n - 1; i >= 0; --i) text += ((value >> i) & 1) ? '1' : '0';
  return text;
}

// The bytes of slice `row` (1..30) of picture k, up to the next start code.
std::vector<uint8_t> SliceBytes(const GopStream& gop, int k, int row) {
  const std::size_t end = k + 1 < gop.pictureCount ? gop.pictureOffset[k + 1] : gop.length();
  for (std::size_t at = gop.pictureOffset[k]; at + 4 <= end; ++at) {
    if (GetBe32(gop.data() + at) != 0x00000100u + static_cast<uint32_t>(row)) continue;
    std::size_t next = at + 4;
    while (next + 3 <= end && !(gop.data()[next] == 0 && gop.data()[next + 1] == 0 && gop.data()[next + 2] == 1))
      ++next;
    if (next + 3 > end) next = end;
    return std::vector<uint8_t>(gop.data() + at, gop.data() + next);
  }
  return {};
}

// Macroblock modes of each picture kind, bit for bit: slice 1 covers a flat
// grey band (every DC equals the predictor 512, no AC), the rest of the
// frame is noise that keeps the GOP above the refresh average (or, all
// flat, below it).
TEST(Encoder, MacroblockModesOfEveryPictureKind) {
  SampleFrame banded, flat;
  uint32_t state = 17;
  test::FillFrame(banded, [&](int, int y) {
    state = state * 1664525u + 1013904223u;
    return std::make_tuple(y < 16 ? 128 : 64 + static_cast<int>(state >> 25), 128, 128);
  });
  test::FlatFrame(flat, 128);

  // macroblock_address_increment '1'; intra: macroblock_type, dct_type '0',
  // four luminance blocks dct_dc_size '100' + EOB, two chrominance '00' + EOB.
  const std::string intraBlocks = "0  100 10  100 10  100 10  100 10  00 10  00 10";
  const std::string intraI = "1 1 " + intraBlocks, intraPB = "1 00011 " + intraBlocks;
  // frame_motion_type '10', motion_code '1' '1'.
  const std::string forwardP = "1 001 10 1 1", backwardB = "1 010 10 1 1", forwardB = "1 0010 10 1 1";
  auto repeat = [](const std::string& mb, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += mb + " ";
    return text;
  };
  struct Case {
    const SampleFrame* frame;
    int k;
    bool refresh;
    std::string macroblocks;
  };
  const std::vector<Case> cases = {
      {&banded, 0, false, repeat(intraI, 45)},
      {&banded, 1, false, intraPB + " " + repeat(backwardB, 44)},
      {&banded, 2, false, intraPB + " " + repeat(backwardB, 44)},
      {&banded, 3, false, intraPB + " " + repeat(forwardP, 44)},
      {&banded, 4, false, intraPB + " " + repeat(forwardB, 44)},
      {&banded, 14, false, intraPB + " " + repeat(forwardB, 44)},
      {&flat, 1, true, repeat(intraPB, 45)},
      {&flat, 3, true, repeat(intraPB, 45)},
  };
  for (const bool reference : {false, true}) {
    const auto bandedGop = Encode(banded, Aspect4x3, 15, false, 8, {}, {.reference = reference});
    const auto flatGop = Encode(flat, Aspect4x3, 15, false, 8, {}, {.reference = reference});
    for (const Case& c : cases) {
      const Encoded& encoded = c.frame == &banded ? *bandedGop : *flatGop;
      ASSERT_EQ(encoded.reports[c.k].refresh, c.refresh) << "picture " << c.k;
      const int q = encoded.reports[c.k].quantiserScaleCode;
      const bool intraSlice = kGopPattern[c.k].codingType == PictureType::I;
      // slice_start_code, quantiser_scale_code, intra_slice_flag 1,
      // intra_slice, reserved_bits, extra_bit_slice 0.
      const std::string slice = "0000 0000 0000 0000 0000 0001 0000 0001 " + BitString(q, 5) + " 1 " +
                                (intraSlice ? "1" : "0") + " 0000000 0 " + c.macroblocks;
      EXPECT_EQ(SliceBytes(encoded.stream, c.k, 1), Bits(slice))
          << "picture " << c.k << (c.refresh ? " (refresh)" : "") << (reference ? ", reference path" : "");
    }
  }
}

TEST(Encoder, FastPathReferencePathAndThreadsGiveTheSameBytesAndTrace) {
  std::vector<std::pair<std::string, SampleFrame>> frames(4);
  frames[0].first = "smooth";
  test::SmoothFrame(frames[0].second);
  frames[1].first = "noise";
  test::NoiseFrame(frames[1].second, 11);
  frames[2].first = "flat";
  test::FlatFrame(frames[2].second, 60);
  frames[3].first = "binary noise";
  BinaryNoiseFrame(frames[3].second);
  WorkerPool pool(4);
  for (const auto& [name, frame] : frames) {
    for (int pictureCount : {1, 15}) {
      EncodeOptions options;
      options.qualityTendency = pictureCount == 1 ? 2 : 0;
      options.strictBitLimit = 1;
      const int startQ = name == "binary noise" ? 27 : 2;
      const auto fast = Encode(frame, Aspect16x9, pictureCount, pictureCount == 1, startQ, options);
      const auto reference =
          Encode(frame, Aspect16x9, pictureCount, pictureCount == 1, startQ, options, {.reference = true});
      const auto threaded =
          Encode(frame, Aspect16x9, pictureCount, pictureCount == 1, startQ, options, {.pool = &pool});
      for (const Encoded* other : {reference.get(), threaded.get()}) {
        ASSERT_EQ(other->stream.length(), fast->stream.length()) << name << " " << pictureCount;
        EXPECT_EQ(0, std::memcmp(other->stream.data(), fast->stream.data(), fast->stream.length()))
            << name << " " << pictureCount;
        EXPECT_EQ(other->trace, fast->trace) << name;
        EXPECT_EQ(other->q, fast->q) << name;
        EXPECT_EQ(other->stream.pictureOffset, fast->stream.pictureOffset) << name;
      }
    }
  }
}

TEST(Encoder, EncodeGopClearsWhatTheLastGopLeft) {
  SampleFrame noise, flat;
  test::NoiseFrame(noise, 1);
  test::FlatFrame(flat, 200);
  Mpeg2StillEncoder encoder;
  GopStream stream;
  int q = 20;
  encoder.LoadFrame(noise);
  encoder.EncodeGop(Aspect4x3, 1, true, q, stream);
  const std::size_t large = stream.length();
  q = 2;
  encoder.LoadFrame(flat);
  encoder.EncodeGop(Aspect4x3, 1, true, q, stream);
  const auto fresh = Encode(flat, Aspect4x3, 1, true, 2);
  ASSERT_EQ(stream.length(), fresh->stream.length());
  EXPECT_EQ(0, std::memcmp(stream.data(), fresh->stream.data(), stream.length()));
  for (std::size_t i = stream.length(); i < large; ++i) ASSERT_EQ(stream.bytes[i], 0) << i;
}

// One encoder kept over many GOPs (the builders' use: the slices of a
// repeated picture are copied) against a fresh reference encoder per GOP.
TEST(Encoder, ReusedSlicesGiveTheBytesAndTraceOfAFreshReferenceEncode) {
  SampleFrame flat, smooth, noise;
  test::FlatFrame(flat, 90);
  test::SmoothFrame(smooth);
  test::NoiseFrame(noise, 5, 60);
  struct Step {
    const SampleFrame* frame;  // null: the frame stays loaded
    int tendency;
    int aspect, pictureCount;
    bool endSequence;
    int q;  // -1: the q the last GOP ended with
  };
  const std::vector<Step> steps = {{&flat, 2, Aspect4x3, 15, false, 2},    {nullptr, 2, Aspect4x3, 15, false, -1},
                                   {nullptr, 2, Aspect16x9, 15, true, -1}, {nullptr, 0, Aspect4x3, 15, false, 2},
                                   {&smooth, 0, Aspect4x3, 1, true, 2},    {nullptr, 0, Aspect4x3, 15, false, 2},
                                   {nullptr, 1, Aspect4x3, 15, false, 2},  {&noise, 1, Aspect4x3, 1, true, 20},
                                   {nullptr, 1, Aspect4x3, 1, true, 20},   {nullptr, 1, Aspect4x3, 15, false, -1},
                                   {&flat, 2, Aspect4x3, 1, true, 2},      {nullptr, 2, Aspect4x3, 15, false, 2}};
  // The reference encodes, each from the q the one before ended with.
  std::vector<std::unique_ptr<Encoded>> expected;
  std::vector<int> startQ;
  const SampleFrame* loaded = nullptr;
  int q = 2;
  for (const Step& step : steps) {
    EncodeOptions options;
    options.qualityTendency = step.tendency;
    if (step.frame) loaded = step.frame;
    if (step.q >= 0) q = step.q;
    startQ.push_back(q);
    expected.push_back(
        Encode(*loaded, step.aspect, step.pictureCount, step.endSequence, q, options, {.reference = true}));
    q = expected.back()->q;
  }
  WorkerPool pool(3);
  for (WorkerPool* threads : {static_cast<WorkerPool*>(nullptr), &pool}) {
    RecordingTrace trace;
    Mpeg2StillEncoder encoder(&trace, {.pool = threads});
    GopStream stream;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      EncodeOptions options;
      options.qualityTendency = step.tendency;
      encoder.SetOptions(options);
      if (step.frame) encoder.LoadFrame(*step.frame);
      int stepQ = startQ[i];
      trace.lines.clear();
      encoder.EncodeGop(step.aspect, step.pictureCount, step.endSequence, stepQ, stream);
      ASSERT_EQ(stream.length(), expected[i]->stream.length()) << "step " << i << (threads ? " on the pool" : "");
      EXPECT_EQ(0, std::memcmp(stream.data(), expected[i]->stream.data(), stream.length())) << "step " << i;
      EXPECT_EQ(stream.pictureOffset, expected[i]->stream.pictureOffset) << "step " << i;
      EXPECT_EQ(trace.lines, expected[i]->trace) << "step " << i;
      EXPECT_EQ(stepQ, expected[i]->q) << "step " << i;
    }
  }
}

// The frame made band by band from a raster (the build's pages) codes as
// the whole frame converted first does, on a pool or without.
TEST(Encoder, FrameInBandsGivesTheBytesOfTheWholeFrame) {
  PageRaster raster;
  for (std::size_t i = 0; i < raster.data.size(); ++i)
    raster.data[i] = static_cast<uint8_t>((i * 2654435761u) >> 13 ^ (i / 2160) * 3);
  SampleFrame frame;
  ConvertRasterToSamples(raster, 5, -7, 9, frame);
  int expectedQ = 2;
  RecordingTrace expectedTrace;
  Mpeg2StillEncoder whole(&expectedTrace);
  whole.LoadFrame(frame);
  GopStream expected;
  whole.EncodeGop(Aspect4x3, 1, true, expectedQ, expected);
  WorkerPool pool(3);
  for (WorkerPool* on : {static_cast<WorkerPool*>(nullptr), &pool}) {
    RecordingTrace trace;
    Mpeg2StillEncoder banded(&trace, {.pool = on, .reuseSlices = false});
    banded.LoadFrameBands([&](int y0, int16_t* rows) {
      ConvertRasterRowsToSamples(raster, 5, -7, 9, y0, y0 + Mpeg2StillEncoder::kBandRows, rows);
    });
    int q = 2;
    GopStream stream;
    banded.EncodeGop(Aspect4x3, 1, true, q, stream);
    ASSERT_EQ(stream.length(), expected.length());
    EXPECT_EQ(0, std::memcmp(stream.data(), expected.data(), expected.length()));
    EXPECT_EQ(trace.lines, expectedTrace.lines);
    EXPECT_EQ(q, expectedQ);
  }
}

}  // namespace
}  // namespace brambling

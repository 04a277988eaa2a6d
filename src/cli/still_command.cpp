// brambling still PICTURE: one picture through the loader, the colour
// conversion and the MPEG-2 still encoder into an elementary stream.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/frame_buffers.h"
#include "base/text_fields.h"
#include "base/trace_sink.h"
#include "cli/cli_command.h"
#include "encode/mpeg2_encoder.h"
#include "picture/picture_input.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "platform/jpeg_module.h"

namespace brambling::cli {
namespace {

constexpr const char* kUsage =
    "still PICTURE [--out FILE.m2v] [--aspect 4:3|16:9] [--gop 1|15] [--quality high|middle|low] "
    "[--tendency sharp|middle|soft] [--strict] [--brightness N] [--contrast N] [--saturation N] [--border N] "
    "[--trace] [--raw] [--home DIR]";

// Trace lines are in the program's code page; the terminal gets UTF-8.
class TerminalTrace : public TraceSink {
 public:
  void Write(const std::string& line) override {
    const std::optional<std::string> text = Cp932ToUtf8(line);
    std::fputs(text ? text->c_str() : line.c_str(), stderr);
  }
};

// The loader's failure as the build reports it for a menu picture, without
// the page line.
std::string PictureFailureMessage(int code, int aspectCode, const std::string& name) {
  std::string text;
  switch (code) {
    case kPictureMissing: text = "入力ファイルが見つかりません."; break;
    case kPictureJpegFailed: text = "JPEG→BMPの変換に失敗しました."; break;
    case kPictureCannotOpen: text = "入力ファイルが開けません."; break;
    case kPictureShortFileHeader:
    case kPictureShortInfoHeader: text = "入力ファイルの読み込みでエラーが発生しました（BMPヘッダ異常）."; break;
    case kPictureNotBmp: text = "入力ファイルの内容が異常です（BMP形式ではありません）."; break;
    case kPictureCompressed: text = "入力ファイルの内容が異常です（RGB形式ではありません）."; break;
    case kPictureTooLarge:
      text = std::string("入力ファイルは、") +
             (aspectCode == 1             ? "2050×2050"
              : aspectCode == kAspect4By3 ? "2400×1800"
                                          : "2750×1550") +
             "ドットより大きな画像です.";
      break;
    case kPictureShortPalette: text = "入力ファイルの読み込みでエラーが発生しました（パレット情報異常）."; break;
    case kPictureBadBitCount: text = "入力ファイルの内容が異常です（モノクロ，16色，256色，16M色以外）."; break;
    case kPictureShortPixels: text = "入力ファイルの読み込みでエラーが発生しました（サイズ不足）."; break;
    default: text = "不明のエラーが発生しました."; break;
  }
  return text + "\nファイル名：" + name;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "brambling still: %s\nusage: brambling %s\n", problem.c_str(), kUsage);
  return kExitUsage;
}

// A raw 720 x 480 4:2:0 frame (planar Y, Cb, Cr; 518,400 bytes).
bool ReadRawFrame(const std::string& path, SampleFrame& frame) {
  constexpr std::size_t kLuma = 720 * 480, kChroma = 360 * 240;
  std::optional<HostFile> in = HostFile::OpenForReading(path);
  if (!in) return false;
  std::vector<uint8_t> bytes(kLuma + 2 * kChroma + 1);
  if (in->Read(bytes.data(), bytes.size()) != kLuma + 2 * kChroma) return false;
  for (int y = 0; y < kFrameHeight; ++y) {
    int16_t* row = frame.Row(y);
    for (int x = 0; x < kFrameWidth; ++x) {
      row[3 * x] = bytes[static_cast<std::size_t>(y) * 720 + x];
      row[3 * x + 1] = bytes[kLuma + static_cast<std::size_t>(y / 2) * 360 + x / 2];
      row[3 * x + 2] = bytes[kLuma + kChroma + static_cast<std::size_t>(y / 2) * 360 + x / 2];
    }
  }
  return true;
}

int RunStill(const CliArgs& args) {
  if (args.positional.size() != 1) return Usage("one PICTURE is needed");
  const std::string picture = args.positional[0];

  int aspect = kAspect4By3;
  if (auto v = args.Get("--aspect")) {
    if (*v == "4:3")
      aspect = kAspect4By3;
    else if (*v == "16:9")
      aspect = kAspect16By9;
    else
      return Usage("--aspect takes 4:3 or 16:9");
  }
  int pictureCount = 1;
  if (auto v = args.Get("--gop")) {
    if (*v == "1")
      pictureCount = 1;
    else if (*v == "15")
      pictureCount = kGopPictureCount;
    else
      return Usage("--gop takes 1 or 15");
  }
  EncodeOptions options;
  if (auto v = args.Get("--quality")) {
    if (*v == "high")
      options.pictureQuality = 2;
    else if (*v == "middle")
      options.pictureQuality = 1;
    else if (*v == "low")
      options.pictureQuality = 0;
    else
      return Usage("--quality takes high, middle or low");
  }
  if (auto v = args.Get("--tendency")) {
    if (*v == "sharp")
      options.qualityTendency = 2;
    else if (*v == "middle")
      options.qualityTendency = 1;
    else if (*v == "soft")
      options.qualityTendency = 0;
    else
      return Usage("--tendency takes sharp, middle or soft");
  }
  options.strictBitLimit = args.Has("--strict") ? 1 : 0;
  auto number = [&](const char* name, int fallback, int lo, int hi) {
    const auto v = args.Get(name);
    return v ? ClampInt(ReadDecimalField(*v), lo, hi) : fallback;
  };
  const int brightness = number("--brightness", 0, -32, 32);
  const int contrast = number("--contrast", 0, -32, 32);
  const int saturation = number("--saturation", 0, -32, 32);
  const int border = number("--border", 20, 0, 50);
  const std::string out = args.Get("--out").value_or(ReplaceHostExtension(picture, ".m2v"));

  SampleFrame frame;
  if (args.Has("--raw")) {
    if (!ReadRawFrame(picture, frame)) {
      std::fprintf(stderr, "brambling still: %s is not a 720x480 4:2:0 frame of 518,400 bytes\n", picture.c_str());
      return kExitFailure;
    }
  } else {
    std::optional<HostContext> host = HostContext::Create(args.Get("--home"));
    if (!host) {
      std::fprintf(stderr, "brambling still: no program directory can be used\n");
      return kExitFailure;
    }
    const std::optional<std::string> dosPath = host->drives.ToDos(AbsoluteHostPath(picture).value_or(""));
    if (!dosPath) {
      std::fprintf(stderr, "%s\n", PictureFailureMessage(kPictureMissing, aspect, picture).c_str());
      return kExitFailure;
    }
    std::unique_ptr<JpegModule> jpeg = JpegModule::LoadDefault();
    PictureLoader loader(*host, jpeg.get());
    PageRaster raster;
    PictureBorder margins;
    margins.y = border;          // overscanMargin
    margins.x = border * 3 / 2;  // overscanMarginX
    const int code = loader.LoadPicture(*dosPath, kFrameWidth, kFrameHeight, aspect, margins, false, raster);
    if (code != kPictureOk) {
      std::fprintf(stderr, "%s\n", PictureFailureMessage(code, aspect, picture).c_str());
      return kExitFailure;
    }
    ConvertRasterToSamples(raster, brightness, contrast, saturation, frame);
  }

  TerminalTrace trace;
  Mpeg2StillEncoder encoder(args.Has("--trace") ? &trace : nullptr);
  encoder.SetOptions(options);
  encoder.LoadFrame(frame);
  auto stream = std::make_unique<GopStream>();
  int q = StartingQuantiserScaleCode(options.pictureQuality);
  encoder.EncodeGop(aspect, pictureCount, pictureCount == 1, q, *stream);

  if (!WriteWholeFile(out, stream->data(), stream->length())) {
    std::fprintf(stderr, "brambling still: cannot write %s\n", out.c_str());
    return kExitFailure;
  }
  std::printf("%s: %zu bytes, %d picture%s, quantiser_scale_code %d\n", out.c_str(), stream->length(), pictureCount,
              pictureCount == 1 ? "" : "s", q);
  return kExitOk;
}

const CliCommandRegistrar kStillCommand(CliCommand{"still", kUsage, {"--strict", "--trace", "--raw"}, RunStill});

}  // namespace
}  // namespace brambling::cli

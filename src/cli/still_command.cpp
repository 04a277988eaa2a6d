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
#include "cli/cli_common.h"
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
  // A line that does not convert is written as its raw bytes, so no trace is lost. Nothing is
  // added at the end: the line must bring its own newline.
  void Write(const std::string& line) override {
    const std::optional<std::string> text = Cp932ToUtf8(line);
    std::fputs(text ? text->c_str() : line.c_str(), stderr);
  }
};

// The loader's failure as the build reports it for a menu picture, without
// the page line.
std::string PictureFailureMessage(int code, int aspectCode, const std::string& name) {
  // Picks the text for a loader code and puts the file name on a second line; a code not listed
  // gets the unknown-error text. aspectCode matters only for kPictureTooLarge, where it chooses
  // the size limit to quote.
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
             (aspectCode == 1           ? "2050×2050"
              : aspectCode == Aspect4x3 ? "2400×1800"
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

// A raw 720 x 480 4:2:0 frame (planar Y, Cb, Cr; 518,400 bytes).
bool ReadRawFrame(const std::string& path, SampleFrame& frame) {
  // 345,600 luma bytes and two chroma planes of 86,400 each make the 518,400 bytes.
  constexpr std::size_t kLuma = 720 * 480, kChroma = 360 * 240;
  std::optional<HostFile> in = HostFile::OpenForReading(path);
  if (!in) return false;
  // The extra byte detects files that are too long: such a file fills 518,401 bytes and fails the
  // comparison, as a short one does, without asking for the file's size.
  std::vector<uint8_t> bytes(kLuma + 2 * kChroma + 1);
  if (in->Read(bytes.data(), bytes.size()) != kLuma + 2 * kChroma) return false;
  for (int y = 0; y < kFrameHeight; ++y) {
    int16_t* row = frame.Row(y);
    for (int x = 0; x < kFrameWidth; ++x) {
      // Samples are interleaved as Y, Cb, Cr, and each chroma sample is repeated over a 2 x 2
      // block. Pixel x = 5, y = 3 takes luma byte 3 * 720 + 5 = 2165 and chroma offset 1 * 360 + 2
      // = 362, so Cb is byte 345,962 and Cr byte 432,362.
      row[3 * x] = bytes[static_cast<std::size_t>(y) * 720 + x];
      row[3 * x + 1] = bytes[kLuma + static_cast<std::size_t>(y / 2) * 360 + x / 2];
      row[3 * x + 2] = bytes[kLuma + kChroma + static_cast<std::size_t>(y / 2) * 360 + x / 2];
    }
  }
  return true;
}

// Gets one SampleFrame, either straight from a raw file or through the picture loader and colour
// conversion, and encodes it. Options are read before either path starts, so a bad value is found
// even where the path does not use it.
int RunStill(const CliArgs& args) {
  RequirePositional(args, {"PICTURE"});
  const std::string picture = args.positional[0];
  const int aspect = ChoiceOption(args, "--aspect", {"4:3", "16:9"}, 0) == 0 ? Aspect4x3 : Aspect16x9;
  const int pictureCount = ChoiceOption(args, "--gop", {"1", "15"}, 0) == 0 ? 1 : kGopPictureCount;
  EncodeOptions options;
  // ChoiceOption gives the position in the list, while these settings count the other way: high is
  // 0 and becomes 2, middle stays 1, low is 2 and becomes 0. The order of the words therefore
  // matters.
  options.pictureQuality = 2 - ChoiceOption(args, "--quality", {"high", "middle", "low"}, 0);
  options.qualityTendency = 2 - ChoiceOption(args, "--tendency", {"sharp", "middle", "soft"}, 0);
  options.strictBitLimit = args.Has("--strict") ? 1 : 0;
  const int brightness = IntegerOption(args, "--brightness", 0, -32, 32);
  const int contrast = IntegerOption(args, "--contrast", 0, -32, 32);
  const int saturation = IntegerOption(args, "--saturation", 0, -32, 32);
  const int border = IntegerOption(args, "--border", 20, 0, 50);
  // Without --out the stream goes beside the picture, with its extension replaced: menu.bmp gives
  // menu.m2v.
  const std::string out = args.Get("--out").value_or(ReplaceHostExtension(picture, ".m2v"));
  TerminalTrace trace;
  // Null means no tracing. The encoder is given this pointer, so trace is declared first and
  // outlives it.
  TraceSink* traceSink = args.Has("--trace") ? &trace : nullptr;

  SampleFrame frame;
  // Raw samples skip the loader and the conversion, so --brightness, --contrast, --saturation and
  // --border have no effect here, and no host context is made.
  if (args.Has("--raw")) {
    if (!ReadRawFrame(picture, frame)) {
      std::fprintf(stderr, "brambling still: %s is not a 720x480 4:2:0 frame of 518,400 bytes%s\n", picture.c_str(),
                   HostFailureLine().c_str());
      return kExitFailure;
    }
  } else {
    std::optional<HostContext> host = HostContextFor(args);
    if (!host) return kExitFailure;
    TemporaryFilesCleanup cleanup(host->programDirectory.host);
    const std::string absolute = AbsoluteNormalHostPath(picture);
    // The loader takes DOS names, so the host path must lie on a mapped drive. An empty absolute
    // path counts as having no DOS name, and both cases are reported as a missing picture.
    const std::optional<std::string> dosPath = absolute.empty() ? std::nullopt : host->drives.ToDos(absolute);
    if (!dosPath) {
      std::fprintf(stderr, "%s\n%s: no DOS name (a drive of drives.txt, a name in code page 932, 259 bytes)\n",
                   PictureFailureMessage(kPictureMissing, aspect, picture).c_str(), picture.c_str());
      return kExitFailure;
    }
    std::unique_ptr<JpegModule> jpeg = JpegModule::LoadDefault();
    PictureLoader loader(*host, jpeg.get());
    PageRaster raster;
    PictureBorder margins;
    margins.y = border;          // overscanMargin
    // The side margin is one and a half times the upper one in whole numbers: the default 20 gives
    // 30, and 15 gives 22.
    margins.x = border * 3 / 2;  // overscanMarginX
    TraceLine(traceSink, "%03d: %s Read.\n", 1, dosPath->c_str());
    const int code = loader.LoadPicture(*dosPath, kFrameWidth, kFrameHeight, aspect, margins, false, raster);
    if (code != kPictureOk) {
      std::fprintf(stderr, "%s%s\n", PictureFailureMessage(code, aspect, picture).c_str(), HostFailureLine().c_str());
      return kExitFailure;
    }
    // The colour settings are applied here, after loading, so the raster itself is still free of
    // them.
    ConvertRasterToSamples(raster, brightness, contrast, saturation, frame);
  }

  Mpeg2StillEncoder encoder(traceSink);
  // Options and frame are set before EncodeGop, which is not handed them as arguments.
  encoder.SetOptions(options);
  encoder.LoadFrame(frame);
  auto stream = std::make_unique<GopStream>();
  int q = StartingQuantiserScaleCode(options.pictureQuality);
  // The third argument is true just for a single picture, the default --gop 1. q starts from the
  // chosen quality and is printed in the closing line.
  encoder.EncodeGop(aspect, pictureCount, pictureCount == 1, q, *stream);

  if (!WriteWholeFile(out, stream->data(), stream->length())) {
    std::fprintf(stderr, "brambling still: cannot write %s%s\n", out.c_str(), HostFailureLine().c_str());
    return kExitFailure;
  }
  std::printf("%s: %zu bytes, %d picture%s, quantiser_scale_code %d\n", out.c_str(), stream->length(), pictureCount,
              pictureCount == 1 ? "" : "s", q);
  return kExitOk;
}

// The three names listed are the options without a value; a new switch read with Has must be added
// here.
const CliCommandRegistrar kStillCommand(CliCommand{"still", kUsage, {"--strict", "--trace", "--raw"}, RunStill});

}  // namespace
}  // namespace brambling::cli

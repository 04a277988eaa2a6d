// brambling render PROJECT.prj --page N --out page.png [--mask mask.png] [--home DIR]
//
// Renders page N (1-based, page-store order) as the disc shows it and
// writes the raster as PNG, and optionally the highlight mask (white where
// the mask byte is 1, black elsewhere).
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/frame_buffers.h"
#include "base/sjis.h"
#include "cli/cli_common.h"
#include "disc/build_messages.h"
#include "model/project.h"
#include "model/project_file.h"
#include "picture/picture_input.h"
#include "platform/host_paths.h"
#include "platform/jpeg_module.h"
#include "platform/text_rasteriser.h"
#include "render/page_renderer.h"

namespace brambling::cli {

namespace {

constexpr const char* kUsage = "render PROJECT.prj --page N --out page.png [--mask mask.png] [--home DIR]";

// Decimal digits only; -1 for anything else.
int ParsePageNumber(const std::string& text) {
  if (text.empty() || text.size() > 4) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string Utf8Or(std::string_view cp932) {
  auto utf8 = Cp932ToUtf8(cp932);
  return utf8 ? *utf8 : std::string(cp932);
}

bool WriteRasterPng(const PageRaster& raster, const std::string& path) {
  QImage image(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint8_t* src = raster.PixelAt(0, y);
    uchar* dst = image.scanLine(y);
    for (int x = 0; x < kFrameWidth; ++x) {
      dst[3 * x + 0] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x + 0];
    }
  }
  return image.save(QString::fromStdString(path), "PNG");
}

bool WriteMaskPng(const HighlightMask& mask, const std::string& path) {
  QImage image(kFrameWidth, kFrameHeight, QImage::Format_Grayscale8);
  for (int y = 0; y < kFrameHeight; ++y) {
    uchar* dst = image.scanLine(y);
    for (int x = 0; x < kFrameWidth; ++x) dst[x] = mask.At(x, y) == 1 ? 255 : 0;
  }
  return image.save(QString::fromStdString(path), "PNG");
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return kExitFailure;
}

int RunRender(const CliArgs& args) {
  const auto pageOption = args.Get("--page");
  const auto out = args.Get("--out");
  const int pageNumber = pageOption ? ParsePageNumber(*pageOption) : -1;
  if (args.positional.size() != 1 || !out || out->empty() || pageNumber < 0) {
    std::fprintf(stderr, "usage: brambling %s\n", kUsage);
    return kExitUsage;
  }
  auto host = HostContext::Create(args.Get("--home"));
  if (!host) return Fail("brambling render: no program directory can be used");

  auto project = NewZeroedProject();
  TerminalMessageSink messages;
  if (ReadProjectFile(*project, args.positional[0], messages) != 0) return kExitFailure;
  const int pageCount = std::clamp(project->pageCount, 0, kMaxPages);
  if (pageNumber < 1 || pageNumber > pageCount)
    return Fail("brambling render: page " + std::to_string(pageNumber) + " does not exist (the project has " +
                std::to_string(pageCount) + " pages)");
  const int page = pageNumber - 1;

  EnsureGuiApplication();
  std::unique_ptr<JpegModule> jpeg = JpegModule::LoadDefault();
  PictureLoader loader(*host, jpeg.get());
  PageRenderer renderer;
  auto raster = std::make_unique<PageRaster>();
  auto mask = std::make_unique<HighlightMask>();
  if (const int code = renderer.RenderPageForDisc(*project, page, loader, *raster, *mask); code != kPictureOk) {
    const BuildMessage message = MenuStageMessage(
        100 + code, pageNumber, Utf8Or(FieldText(project->pages[page].backgroundPath)), PageAspectCode(*project, page));
    return Fail(message.text);
  }
  if (!WriteRasterPng(*raster, *out)) return Fail("brambling render: cannot write " + *out);
  if (auto maskPath = args.Get("--mask"); maskPath && !WriteMaskPng(*mask, *maskPath))
    return Fail("brambling render: cannot write " + *maskPath);
  return kExitOk;
}

const CliCommandRegistrar kRegistrar({"render", kUsage, {}, &RunRender});

}  // namespace

}  // namespace brambling::cli

// brambling render PROJECT.prj --page N --out page.png [--mask mask.png] [--home DIR]
//
// Renders page N (1-based, page-store order) as the disc shows it and
// writes the raster as PNG, and optionally the highlight mask (white where
// the mask byte is 1, black elsewhere). Both names must end in ".png".
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/frame_buffers.h"
#include "base/sjis.h"
#include "cli/cli_common.h"
#include "disc/build_messages.h"
#include "model/project.h"
#include "model/project_file.h"
#include "picture/picture_input.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "platform/jpeg_module.h"
#include "platform/rasteriser_backend.h"
#include "platform/text_rasteriser.h"
#include "render/page_renderer.h"

namespace brambling::cli {

namespace {

constexpr const char* kUsage = "render PROJECT.prj --page N --out page.png [--mask mask.png] [--home DIR]";

// The PNG file a name stands for: ".png" in any letter case.
void RequirePngName(const std::string& option, const std::string& name) {
  std::string ending = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending != ".png") ThrowUsage(option + " names the PNG file to write and must end in .png, not \"" + name + "\"");
}

// The picture as PNG bytes, written whole through the platform layer (which
// keeps the system's reason of a failure).
bool SavePng(const PngPicture& picture, const std::string& path) {
  std::string bytes;
  if (!EncodePng(picture, bytes)) return false;
  return WriteWholeFile(path, bytes.data(), bytes.size());
}

std::string Utf8Or(std::string_view cp932) {
  auto utf8 = Cp932ToUtf8(cp932);
  return utf8 ? *utf8 : std::string(cp932);
}

bool WriteRasterPng(const PageRaster& raster, const std::string& path) {
  std::vector<uint8_t> rgb(std::size_t{kFrameWidth} * kFrameHeight * 3);
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint8_t* src = raster.PixelAt(0, y);
    uint8_t* dst = rgb.data() + std::size_t{kFrameWidth} * 3 * y;
    for (int x = 0; x < kFrameWidth; ++x) {
      dst[3 * x + 0] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x + 0];
    }
  }
  return SavePng({rgb.data(), kFrameWidth, kFrameHeight, kFrameWidth * 3, PngPicture::Pixels::Rgb24}, path);
}

bool WriteMaskPng(const HighlightMask& mask, const std::string& path) {
  std::vector<uint8_t> grey(std::size_t{kFrameWidth} * kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    uint8_t* dst = grey.data() + std::size_t{kFrameWidth} * y;
    for (int x = 0; x < kFrameWidth; ++x) dst[x] = mask.At(x, y) == 1 ? 255 : 0;
  }
  return SavePng({grey.data(), kFrameWidth, kFrameHeight, kFrameWidth, PngPicture::Pixels::Grey8}, path);
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "%s%s\n", text.c_str(), HostFailureLine().c_str());
  return kExitFailure;
}

int RunRender(const CliArgs& args) {
  RequirePositional(args, {"PROJECT.prj"});
  if (!args.Has("--page")) ThrowUsage("--page N is needed");
  if (!args.Has("--out")) ThrowUsage("--out page.png is needed");
  const int pageNumber = IntegerOption(args, "--page", 1, 1, kMaxPages);
  const std::string out = *args.Get("--out");
  RequirePngName("--out", out);
  const std::optional<std::string> maskPath = args.Get("--mask");
  if (maskPath) RequirePngName("--mask", *maskPath);
  StartRasteriser();  // while the project is read
  auto host = HostContextFor(args);
  if (!host) return kExitFailure;
  TemporaryFilesCleanup cleanup(host->programDirectory.host);

  std::unique_ptr<Project> project;
  TerminalMessageSink messages;
  const std::string projectFile = AbsoluteNormalHostPath(args.positional[0]);
  if (ReadProjectFile(project, projectFile, messages) != 0) return kExitFailure;
  const int pageCount = std::clamp(project->pageCount, 0, kMaxPages);
  if (pageNumber > pageCount)
    return Fail("brambling render: page " + std::to_string(pageNumber) + " does not exist (the project has " +
                std::to_string(pageCount) + " pages)");
  const int page = pageNumber - 1;

  EnsureGuiApplication();
  std::unique_ptr<JpegModule> jpeg = JpegModule::LoadDefault();
  PictureLoader loader(*host, jpeg.get());
  loader.SetMovedPictureFolder(HostFolderOf(projectFile), [](std::string_view dosPath, const std::string& hostPath) {
    std::fprintf(stderr, "brambling render: %s is not there; using %s beside the project file\n",
                 Cp932ToUtf8Lossy(dosPath).c_str(), hostPath.c_str());
  });
  PageRenderer renderer;
  auto raster = std::make_unique<PageRaster>();
  auto mask = std::make_unique<HighlightMask>();
  if (const int code = renderer.RenderPageForDisc(*project, page, loader, *raster, *mask); code != kPictureOk) {
    const BuildMessage message = MenuStageMessage(
        100 + code, pageNumber, Utf8Or(FieldText(project->pages[page].backgroundPath)), PageAspectCode(*project, page));
    return Fail(message.text);
  }
  if (!WriteRasterPng(*raster, out)) return Fail("brambling render: cannot write " + out);
  if (maskPath && !WriteMaskPng(*mask, *maskPath)) return Fail("brambling render: cannot write " + *maskPath);
  return kExitOk;
}

const CliCommandRegistrar kRegistrar({"render", kUsage, {}, &RunRender});

}  // namespace

}  // namespace brambling::cli

#include "disc/build_preflight.h"

#include <algorithm>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "mux/vob_builders.h"
#include "platform/host_files.h"
#include "render/appearance.h"
#include "render/page_renderer.h"

namespace brambling {

std::optional<BuildMessage> FirstUnreadableBackground(const Project& project,
                                                      const std::function<int(int page)>& backgroundCode) {
  const int count = std::clamp(project.pageCount, 0, kMaxPages);
  for (int page = 0; page < count; ++page) {
    const MenuPage& p = project.pages[page];
    if (!UsesPicture(p.background)) continue;
    const int code = backgroundCode(page);
    if (code == kPictureOk) continue;
    return MenuStageMessage(kVobPictureBase + code, page + 1, Cp932ToUtf8Lossy(FieldText(p.backgroundPath)),
                            PageAspectCode(project, page));
  }
  return std::nullopt;
}

std::optional<BuildMessage> FirstUnreadableMainFeaturePicture(const Project& project, const std::string& listFileHost,
                                                              PictureLoader& loader) {
  if ((static_cast<uint32_t>(project.mainFeatureSource) & 0x80000000u) == 0) return std::nullopt;
  std::optional<HostFile> file = HostFile::OpenForReading(listFileHost);
  if (!file) return std::nullopt;
  HostFileReader list(std::move(*file));
  PageRaster raster;
  const PictureBorder border{project.overscanMarginX, project.overscanMargin};
  for (const std::string& path : MainFeaturePicturePaths(project, list)) {
    const int code =
        loader.LoadPicture(path, kFrameWidth, kFrameHeight, project.mainFeatureAspect, border, false, raster);
    if (code != kPictureOk)
      return MainStageMessage(kVobPictureBase + code, Cp932ToUtf8Lossy(path), project.mainFeatureAspect);
  }
  return std::nullopt;
}

}  // namespace brambling

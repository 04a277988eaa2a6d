#include "edit/canvas_painter.h"

#include <string>

#include "disc/build_messages.h"
#include "edit/picture_labels.h"

namespace brambling {

std::unique_ptr<JpegModule> LoadEditorJpegModule(MessageSink& sink, const std::string& modulePath) {
  JpegModuleFailure failure = JpegModuleFailure::None;
  std::unique_ptr<JpegModule> module =
      modulePath.empty() ? JpegModule::LoadDefault(&failure) : JpegModule::LoadFrom(modulePath, &failure);
  if (!module) {
    sink.Error(failure == JpegModuleFailure::NoEntryPoint ? std::string(kJpegModuleFormText)
                                                          : JpegModuleNotFoundText({}));
  }
  return module;
}

CanvasPainter::CanvasPainter(const HostContext& host, const JpegModule* jpeg) : jpeg_(jpeg), loader_(host, jpeg) {}

const PageRaster& CanvasPainter::Paint(const Project& project, int page, RepaintLevel level) {
  const bool pictures = page >= 0 && page < project.pageCount && PageUsesLabelPicture(project.pages[page]);
  lastPlan_ = PlanRepaint(level, pictures);
  if (!lastPlan_.renderItems || page < 0 || page >= project.pageCount) return display_;
  if (lastPlan_.loadLabelImages) renderer_.LoadLabelImages(project, page, loader_);
  if (lastPlan_.prepareBackground) {
    renderer_.PreparePageBackground(project, page, loader_, jpeg_ != nullptr, raster_);
    backgroundLayer_ = raster_;
  }
  if (lastPlan_.restoreBackgroundLayer) raster_ = backgroundLayer_;
  mask_.Clear();
  renderer_.RenderPageItems(project, page, raster_, mask_);
  display_ = raster_;
  return display_;
}

}  // namespace brambling

// The canvas picture of the editor: runs the repaint plan of a level with
// the page renderer and keeps the background layer between paints. Its
// picture loader is the editor's own, so its one-entry background cache
// starts empty whenever an editor opens.
#pragma once

#include <memory>
#include <string>

#include "base/frame_buffers.h"
#include "base/message_sink.h"
#include "edit/repaint_plan.h"
#include "model/project.h"
#include "picture/picture_input.h"
#include "platform/host_paths.h"
#include "platform/jpeg_module.h"
#include "render/page_renderer.h"

namespace brambling {

// The editor loads the JPEG module when it opens; a failure is reported
// once ("…が見つかりません（またはロードできません）." or
// "DLLの形式が異常です.") and the editor works on without it. modulePath:
// the module's full host path; empty: where the program finds it.
std::unique_ptr<JpegModule> LoadEditorJpegModule(MessageSink& sink, const std::string& modulePath = {});

class CanvasPainter {
 public:
  // jpeg may be null (previews then show plain page colours).
  CanvasPainter(const HostContext& host, const JpegModule* jpeg);

  // Runs the plan of level for the page and returns the display image:
  // unchanged for RepaintLevel::Nothing.
  const PageRaster& Paint(const Project& project, int page, RepaintLevel level);
  const PageRaster& display() const { return display_; }
  const RepaintPlan& lastPlan() const { return lastPlan_; }

 private:
  const JpegModule* jpeg_;
  PictureLoader loader_;
  PageRenderer renderer_;
  PageRaster backgroundLayer_;
  PageRaster raster_;
  PageRaster display_;
  HighlightMask mask_;
  RepaintPlan lastPlan_;
};

}  // namespace brambling

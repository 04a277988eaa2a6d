// What the next paint of the canvas must rebuild, and the steps a paint
// runs for it. Operations lower the level; a paint sets it to Nothing.
#pragma once

#include <algorithm>

namespace brambling {

enum class RepaintLevel : int {
  Everything = 0,       // label pictures reloaded, background rebuilt
  BackgroundLayer = 1,  // background rebuilt from the loaded label pictures
  Items = 2,            // items only, over the saved background layer
  Nothing = 3,          // the last picture is shown again
};

inline RepaintLevel Lower(RepaintLevel current, RepaintLevel wanted) {
  return static_cast<RepaintLevel>(std::min(static_cast<int>(current), static_cast<int>(wanted)));
}

// The renderer calls of one paint, in this order.
struct RepaintPlan {
  bool loadLabelImages = false;         // LoadLabelImages
  bool prepareBackground = false;       // PreparePageBackground, then save it as the background layer
  bool restoreBackgroundLayer = false;  // copy the saved background layer into the raster
  bool renderItems = false;             // RenderPageItems, then the raster goes to the display image

  bool operator==(const RepaintPlan&) const = default;
};

// Level 1 rebuilds the background only when some label of the page shows a
// picture (the pasted pictures are part of the layer); otherwise the saved
// layer is still right.
RepaintPlan PlanRepaint(RepaintLevel level, bool pageUsesLabelPicture);

}  // namespace brambling

#include "edit/repaint_plan.h"

namespace brambling {

RepaintPlan PlanRepaint(RepaintLevel level, bool pageUsesLabelPicture) {
  RepaintPlan plan;
  switch (level) {
    case RepaintLevel::Everything:
      plan.loadLabelImages = true;
      plan.prepareBackground = true;
      break;
    case RepaintLevel::BackgroundLayer:
      plan.prepareBackground = pageUsesLabelPicture;
      plan.restoreBackgroundLayer = !pageUsesLabelPicture;
      break;
    case RepaintLevel::Items: plan.restoreBackgroundLayer = true; break;
    case RepaintLevel::Nothing: return plan;
  }
  plan.renderItems = true;
  return plan;
}

}  // namespace brambling

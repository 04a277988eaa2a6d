// The rasteriser module (brambling-rasteriser.so): the Qt side behind its
// one exported entry.
#include <type_traits>

#include "platform/rasteriser_backend.h"
#include "platform/text_module/qt_rasteriser.h"

extern "C" __attribute__((visibility("default"))) brambling::RasteriserBackend* BramblingRasteriser() {
  static_assert(std::is_same_v<decltype(&BramblingRasteriser), brambling::RasteriserEntry>);
  return &brambling::QtRasteriser();
}

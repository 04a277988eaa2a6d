// Linked into a program that has Qt anyway: its rasteriser is this one, so
// that it loads no module.
#include "platform/rasteriser_backend.h"
#include "platform/text_module/qt_rasteriser.h"

namespace brambling {
namespace {

[[maybe_unused]] const bool kRegistered = (RegisterLinkedRasteriser(QtRasteriser()), true);

}  // namespace
}  // namespace brambling

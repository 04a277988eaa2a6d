// The rasteriser's Qt side (QGuiApplication, QImage, QPainter, QFont and
// fontconfig through them), compiled into the rasteriser module and into
// the programs that link Qt anyway; nothing else links it.
#pragma once

#include "platform/rasteriser_backend.h"

namespace brambling {

RasteriserBackend& QtRasteriser();

}  // namespace brambling

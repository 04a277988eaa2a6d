// Display aspect of a picture as MPEG-2 aspect_ratio_information codes it,
// as the project stores it (menuAspect, mainFeatureAspect) and as the
// picture loader fits to it.
#pragma once

#include <cstdint>

namespace brambling {

enum AspectCode : int32_t { AspectSquare = 1, Aspect4x3 = 2, Aspect16x9 = 3 };

}  // namespace brambling

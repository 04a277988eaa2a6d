// Project fields at the edges of their types reach the renderer's
// arithmetic: every result must be the exact one, computed without
// overflow (the sanitizer build checks the arithmetic itself).
#include <gtest/gtest.h>

#include <cstdint>

#include "render/decorations.h"

namespace brambling {
namespace {

// The shading inside a gradation box, written out in 64 bits.
int ExpectedGradation(bool second, int64_t r, int64_t h) {
  const int64_t m = h / 2;
  if (m == 0) return 0;
  const int64_t d = r > m ? r - m : m - r;
  return static_cast<int>(second ? d * 64 / m : (m - d) * 64 / m);
}

TEST(HostileFields, GradationOfATallBoxIsExact) {
  struct Case {
    int row, height;
  };
  const Case cases[] = {
      {1, 100'000'000},   {50'000'000, 100'000'000},  {99'999'998, 100'000'000},
      {1, (1 << 30) - 1}, {(1 << 29), (1 << 30) - 1}, {(1 << 30) - 3, (1 << 30) - 1},
  };
  for (const bool second : {false, true}) {
    const Decoration decoration{static_cast<int>(second ? DecorationKind::Gradation2 : DecorationKind::Gradation1), 0,
                                0};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "second " << second << " row " << c.row << " height " << c.height);
      const int expected = ExpectedGradation(second, c.row, c.height);
      EXPECT_EQ(DecorationAt(decoration, 10, c.row, 100, c.height).delta, expected);
      EXPECT_EQ(DecorateChannel(100, decoration, 10, c.row, 100, c.height, 0), std::clamp(100 + expected, 0, 255));
    }
  }
}

}  // namespace
}  // namespace brambling

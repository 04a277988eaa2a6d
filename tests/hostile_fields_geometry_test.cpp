// The geometry clamps of the editor take a page's font size, position, size
// and gaps straight from a project file. At the edges of the int range their
// rules must still give the exact result (each stored value saturated to
// the int range), without the overflow of columns x width, r x h or 480 - h
// (the sanitizer build checks the arithmetic itself).
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "model/page_store.h"

namespace brambling {
namespace {

constexpr int kMin = INT_MIN;
constexpr int kMax = INT_MAX;

TEST(HostileFields, LabelBoxClampIsExact) {
  struct Case {
    int s, x, y, w, h;
    std::array<int, 4> expected;  // x, y, w, h
  } cases[] = {
      // 480 - h is above the int range: y stays where it is.
      {kMin, 0, kMax, 5, kMin + 10, {0, kMax, 5, kMin + 10}},
      {kMin, kMax, kMin, kMin, kMin, {1073742544, 0, -1073741824, kMin}},
      // The largest size: the box is as wide as half of it, as tall as it.
      {kMax, kMax, kMax, 0, 0, {-1073741103, -2147483167, 1073741823, kMax}},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y, w = c.w, h = c.h;
    ClampLabelBox(c.s, x, y, w, h);
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), c.expected) << "font size " << c.s;
  }
}

TEST(HostileFields, MenuGridClampIsExact) {
  struct Case {
    int n, l, horizontal, s, x, y, w, h, gx, gy;
    std::array<int, 6> expected;  // x, y, w, h, gx, gy
  } cases[] = {
      // 36 columns of half the largest font size: x = 720 - 36 x w lies
      // below the int range (stored as its lowest value), and the gap that
      // is left is exactly 0.
      {36, 1, 0, kMax, 70, 100, 200, 40, 30, 10, {kMin, -2147483167, 1073741823, kMax, 0, 0}},
      // 6 x 6 both ways.
      {36, 6, 1, kMax, 70, 100, 200, 40, 30, 10, {kMin, kMin, 1073741823, kMax, 0, 0}},
      {36, kMax, 1, kMax, kMax, kMax, 0, kMax, kMax, kMax, {kMin, 0, 1073741823, 480, 0, 0}},
      // The lowest font size: r x h = 5 x INT_MIN, gaps of any size stay.
      {7, 5, 0, kMin, 70, 100, kMin + 1, kMin, 30, kMax, {70, 100, -1073741824, kMin, 30, kMax}},
      {7, 5, 0, kMin, kMax, kMax, kMin, kMin, kMin, kMin, {kMax, kMax, -1073741824, kMin, 0, 0}},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y, w = c.w, h = c.h, gx = c.gx, gy = c.gy;
    ClampMenuGrid(c.n, c.l, c.horizontal, c.s, x, y, w, h, gx, gy);
    EXPECT_EQ((std::array<int, 6>{x, y, w, h, gx, gy}), c.expected)
        << c.n << " per " << c.l << " horizontal " << c.horizontal << " font size " << c.s;
  }
}

TEST(HostileFields, LinkRowClampIsExact) {
  struct Case {
    int n, s, x, y, w, h, gx;
    std::array<int, 5> expected;  // x, y, w, h, gx
  } cases[] = {
      // 4 x w - 720 lies above the int range.
      {4, kMax, -80, -30, 50, 30, 10, {kMax, 2147483167, 1073741823, kMax, 0}},
      // h - 480 lies below it: y stays.
      {2, kMin, -80, -30, 50, kMin + 5, 10, {-80, -30, 50, kMin + 5, 10}},
      {2, kMin, kMin, kMin, kMin, kMin, kMax, {kMin, kMin, -1073741824, kMin, 720}},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y, w = c.w, h = c.h, gx = c.gx;
    ClampLinkRow(c.n, c.s, x, y, w, h, gx);
    EXPECT_EQ((std::array<int, 5>{x, y, w, h, gx}), c.expected) << c.n << " font size " << c.s;
  }
}

}  // namespace
}  // namespace brambling

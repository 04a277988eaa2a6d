/*
 * Sets up a one-page project for drawing tests, reads and fills raster pixels, and writes
 * one-colour bitmaps. SetUpRenderProject starts from the start-up defaults, clears the page store
 * and then lets SetNewPageValues fill page 0; a test adds its texts with SetSlotText. Colours pass
 * through these helpers as 0x00RRGGBB while the raster and BMP bytes lie in blue, green, red
 * order, so a value given to FillRaster is the one RgbAt and FindColour see.
 */
#include "support/render_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/sjis.h"
#include "support/test_files.h"

namespace brambling::test {

void SetNewPageValues(MenuPage& p) {
  // Every field not set below stays zero, which is why the whole record is wiped before the first
  // assignment.
  std::memset(&p, 0, sizeof p);
  p.background = 0x80;
  p.labelCount = 1;
  p.labelX[0] = 70;
  p.labelY[0] = 40;
  p.labelWidth[0] = 300;
  p.labelHeight[0] = 50;
  p.labelFont[0] = 3;
  p.labelFontSize[0] = 28;
  p.labelLeftMargin[0] = 11;
  p.labelStyle[0] = 3;
  p.labelBackColour[0] = 0xC0C080;
  p.labelBackTransparency[0] = 15;
  p.labelTextColour[0] = 0xF0F0F0;
  p.labelDecoration[0] = 0x200F3;
  p.menuButtonCount = 1;
  p.menuButtons = {5, 0,        70, 100,      200,     40,       30, 10,       3,  24, 8,
                   3, 0x4080C0, 15, 0xF0F0F0, 0x400F3, 0xC0C0E0, 8,  0xF0F0F0, 11, 256};
  p.linkButtonCount = 2;
  p.linkButtons = {-80, -30, 50, 30, 10, 3, 22, 3, 1, 0x004080, 15, 0xF0F0F0, 0x300F3, 0xC0C0E0, 8, 0xF0F0F0, 11};
}

void SetUpRenderProject(Project& project) {
  ApplyStartupDefaults(project, "C:\\BRAMBLING\\");
  ClearPageStore(project);
  project.pageCount = 1;
  SetNewPageValues(project.pages[0]);
}

void SetSlotText(Project& project, int slot, std::string_view cp932) { SetFieldText(project.slotText[slot], cp932); }

uint32_t RgbAt(const PageRaster& raster, int x, int y) {
  const uint8_t* p = raster.PixelAt(x, y);
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

void FillRaster(PageRaster& raster, uint32_t rgb) {
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x) {
      uint8_t* p = raster.PixelAt(x, y);
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
    }
}

PixelBounds FindColour(const PageRaster& raster, uint32_t rgb, int x0, int y0, int x1, int y1) {
  // With no match the bounds keep their starting values, so count is 0 and left is greater than
  // right; check count first. A single match at (5, 7) gives left = right = 5 and top = bottom =
  // 7.
  PixelBounds b;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (RgbAt(raster, x, y) != rgb) continue;
      ++b.count;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  return b;
}

namespace {
// Low byte first, as BMP headers need: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}
}  // namespace

void WriteSolidBmp(const std::string& path, int width, int height, uint32_t rgb) {
  // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes (15 + 3) & ~3 =
  // 16. The padding stays zero from the vector's fill.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<uint8_t> file(54 + stride * height, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));  // bfSize
  Put32(file, 10, 54);                                 // bfOffBits
  Put32(file, 14, 40);                                 // biSize
  Put32(file, 18, width);                              // biWidth
  Put32(file, 22, height);                             // biHeight
  Put16(file, 26, 1);                                  // biPlanes
  Put16(file, 28, 24);                                 // biBitCount
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &file[54 + y * stride + 3 * x];
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
    }
  WriteFile(path, file);
}

}  // namespace brambling::test

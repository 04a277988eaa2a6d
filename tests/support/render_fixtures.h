// Small fixtures for the renderer's tests: a project with one freshly
// created page, pixel queries on the raster, a 24-bit BMP writer and a
// temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/frame_buffers.h"
#include "model/project.h"
#include "support/temp_folder.h"

namespace brambling::test {

// Start-up defaults, one title-menu page with the values a new page gets
// (label 0, one menu button, two link buttons), page colour 0x000080.
void SetUpRenderProject(Project& project);
// Menu pages as a new page would be created: the page record only.
void SetNewPageValues(MenuPage& page);

void SetSlotText(Project& project, int slot, std::string_view cp932);

// 0x00RRGGBB of page pixel (x, y).
uint32_t RgbAt(const PageRaster& raster, int x, int y);
void FillRaster(PageRaster& raster, uint32_t rgb);

struct PixelBounds {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
};
// Pixels of exactly colour rgb inside [x0, x1) x [y0, y1).
PixelBounds FindColour(const PageRaster& raster, uint32_t rgb, int x0 = 0, int y0 = 0, int x1 = kFrameWidth,
                       int y1 = kFrameHeight);

// Uncompressed 24-bit BMP of one colour (40-byte header).
void WriteSolidBmp(const std::string& path, int width, int height, uint32_t rgb);

}  // namespace brambling::test

#include "render/page_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/sjis.h"
#include "model/item_boxes.h"
#include "platform/text_rasteriser.h"
#include "render/appearance.h"
#include "render/compositing.h"
#include "render/text_lines.h"

namespace brambling {

namespace {

// Font sizes are drawn at 1 .. one frame height of pixels.
constexpr int kLargestFontSize = kFrameHeight;

bool ValidPage(int page) { return page >= 0 && page < kMaxPages; }

// FirstSlotOf, summed without overflow whatever the counts hold.
int64_t SlotBase(const Project& project, int page) {
  int64_t slot = 0;
  for (int q = 0; q < page; ++q) slot += int64_t{project.pages[q].menuButtonCount} + kSlotsPerPageFixed;
  return slot;
}

bool ValidSlot(int64_t slot) { return slot >= 0 && slot < kSlotCapacity; }

std::string_view SlotText(const Project& project, int64_t slot) {
  return ValidSlot(slot) ? FieldText(project.slotText[slot]) : std::string_view{};
}

std::string_view SlotPath(const Project& project, int64_t slot) {
  return ValidSlot(slot) ? FieldText(project.slotPath[slot]) : std::string_view{};
}

int SlotFontSize(const Project& project, int64_t slot) { return ValidSlot(slot) ? project.slotFontSize[slot] : 0; }

void EnsureFrameRaster(PageRaster& raster) {
  raster.width = kFrameWidth;
  raster.height = kFrameHeight;
  raster.data.resize(raster.stride() * kFrameHeight);
}

PictureBorder BackgroundBorder(const Project& project) {
  // Within the ranges the encode options allow (0..50 rows, 1.5 x as many columns).
  return {std::clamp(project.overscanMarginX, 0, 75), std::clamp(project.overscanMargin, 0, 50)};
}

// Box cut at the frame edge.
SurfaceRect VisiblePart(const ItemRect& box) {
  const int64_t x0 = std::max<int64_t>(box.x, 0);
  const int64_t y0 = std::max<int64_t>(box.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{box.x} + box.width, kFrameWidth);
  const int64_t y1 = std::min<int64_t>(int64_t{box.y} + box.height, kFrameHeight);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

}  // namespace

// --- LabelImageStore ---------------------------------------------------------

void LabelImageStore::Clear() {
  used_ = 0;
  for (Entry& e : entries_) e = Entry{};
}

bool LabelImageStore::Store(int label, const PageRaster& picture) {
  const std::size_t stride = picture.stride();
  const std::size_t bytes = stride * static_cast<std::size_t>(picture.height);
  if (picture.width <= 0 || picture.height <= 0 || picture.data.size() < bytes) return false;
  if (bytes > kPoolSize - used_) return false;
  if (pool_.empty()) pool_.resize(kPoolSize);
  std::memcpy(pool_.data() + used_, picture.data.data(), bytes);
  entries_[label] = {true, picture.width, picture.height, stride, used_};
  used_ += bytes;
  return true;
}

const uint8_t* LabelImageStore::RowFromTop(int label, int j) const {
  const Entry& e = entries_[label];
  return pool_.data() + e.offset + static_cast<std::size_t>(e.height - 1 - j) * e.stride;
}

// --- Page renderer -----------------------------------------------------------

int PageAspectCode(const Project& project, int page) {
  const MenuPage& p = project.pages[page];
  const int64_t domain = p.domain == TitleMenu ? 0 : std::clamp<int64_t>(int64_t{p.vtsIndex} + 1, 1, kDomainCount - 1);
  return project.menuAspect[domain];
}

struct PageRenderer::PhaseItem {
  CompositeItem composite;
  uint32_t backColour = 0;
  std::string_view text;
  int font = 0;
  int fontSize = 0;
  int leftMargin = 0;
  int style = 0;
};

PageRenderer::PageRenderer(bool withSurface) {
  if (withSurface) surface_ = std::make_unique<TextSurface>();
}
PageRenderer::~PageRenderer() = default;

void PageRenderer::FillPageColour(const Project& project, int page, PageRaster& raster) {
  EnsureFrameRaster(raster);
  const uint32_t colour = ValidPage(page) ? ColourOf(project.pages[page].background) : 0;
  uint8_t* row = raster.data.data();
  for (int x = 0; x < kFrameWidth; ++x) {
    row[3 * x + 0] = colour & 0xFF;
    row[3 * x + 1] = (colour >> 8) & 0xFF;
    row[3 * x + 2] = (colour >> 16) & 0xFF;
  }
  for (int r = 1; r < kFrameHeight; ++r) std::memcpy(row + r * raster.stride(), row, raster.stride());
}

void PageRenderer::LoadLabelImages(const Project& project, int page, PictureLoader& loader) {
  labelImages_.Clear();
  if (!ValidPage(page)) return;
  const MenuPage& p = project.pages[page];
  const int aspect = PageAspectCode(project, page);
  const int64_t base = SlotBase(project, page);
  for (int i = 0; i < LabelCountOf(p); ++i) {
    if (!UsesPicture(p.labelBackColour[i])) continue;
    const int w = p.labelWidth[i];
    const int h = p.labelHeight[i];
    if (w <= 0 || h <= 0 || !labelImages_.HasRoom()) continue;
    // A picture that cannot fit into one frame's pool is not loaded at all.
    if (RasterStride(w) * static_cast<std::size_t>(h) > LabelImageStore::kPoolSize) continue;
    std::string_view path = SlotPath(project, base + i);
    if (loader.LoadPicture(path, w, h, aspect, PictureBorder{}, false, pictureScratch_) == kPictureOk)
      labelImages_.Store(i, pictureScratch_);
  }
}

void PageRenderer::PasteLabelImages(const Project& project, int page, PageRaster& raster) const {
  if (!ValidPage(page)) return;
  EnsureFrameRaster(raster);
  const MenuPage& p = project.pages[page];
  for (int i = 0; i < LabelCountOf(p); ++i) {
    const LabelImageStore::Entry& e = labelImages_.entry(i);
    if (!e.present) continue;
    const ItemRect box = LabelRect(p, i);
    const int w = std::min(box.width, e.width);
    const int h = std::min(box.height, e.height);
    // Columns of the picture that land inside the frame.
    const int c0 = static_cast<int>(std::max<int64_t>(0, -int64_t{box.x}));
    const int c1 = static_cast<int>(std::min<int64_t>(w, int64_t{kFrameWidth} - box.x));
    if (c0 >= c1) continue;
    for (int j = 0; j < h; ++j) {
      const int64_t y = int64_t{box.y} + j;
      if (y < 0) continue;
      if (y >= kFrameHeight) break;
      std::memcpy(raster.PixelAt(0, static_cast<int>(y)) + 3 * (int64_t{box.x} + c0),
                  labelImages_.RowFromTop(i, j) + 3 * c0, 3 * static_cast<std::size_t>(c1 - c0));
    }
  }
}

void PageRenderer::PreparePageBackground(const Project& project, int page, PictureLoader& loader, bool jpegModuleLoaded,
                                         PageRaster& raster) {
  if (!ValidPage(page) || !jpegModuleLoaded) {
    FillPageColour(project, page, raster);
    return;
  }
  const MenuPage& p = project.pages[page];
  if (!UsesPicture(p.background)) {
    FillPageColour(project, page, raster);
  } else {
    const int code = loader.LoadPicture(FieldText(p.backgroundPath), kFrameWidth, kFrameHeight,
                                        PageAspectCode(project, page), BackgroundBorder(project), true, raster);
    if (code != kPictureOk || raster.width != kFrameWidth || raster.height != kFrameHeight)
      FillPageColour(project, page, raster);
  }
  PasteLabelImages(project, page, raster);
}

int PageRenderer::LoadDiscBackground(const Project& project, int page, PictureLoader& loader, PageRaster& raster) {
  if (!ValidPage(page) || !UsesPicture(project.pages[page].background)) {
    FillPageColour(project, page, raster);
    return kPictureOk;
  }
  const MenuPage& p = project.pages[page];
  const int code = loader.LoadPicture(FieldText(p.backgroundPath), kFrameWidth, kFrameHeight,
                                      PageAspectCode(project, page), BackgroundBorder(project), false, raster);
  if (code == kPictureOk) EnsureFrameRaster(raster);
  return code;
}

std::vector<std::string_view> PageRenderer::DiscPicturePaths(const Project& project, int page) {
  std::vector<std::string_view> paths;
  if (!ValidPage(page)) return paths;
  const MenuPage& p = project.pages[page];
  const int64_t base = SlotBase(project, page);
  for (int i = 0; i < LabelCountOf(p); ++i)
    if (UsesPicture(p.labelBackColour[i]) && p.labelWidth[i] > 0 && p.labelHeight[i] > 0)
      paths.push_back(SlotPath(project, base + i));
  if (UsesPicture(p.background)) paths.push_back(FieldText(p.backgroundPath));
  return paths;
}

int PageRenderer::RenderPageForDisc(const Project& project, int page, PictureLoader& loader, PageRaster& raster,
                                    HighlightMask& mask) {
  LoadLabelImages(project, page, loader);
  if (const int code = LoadDiscBackground(project, page, loader, raster); code != kPictureOk) return code;
  PasteLabelImages(project, page, raster);
  mask.Clear();
  RenderPageItems(project, page, raster, mask);
  return kPictureOk;
}

void PageRenderer::DrawItem(const Project& project, const PhaseItem& item, TextSurface& surface) {
  const ItemRect& box = item.composite.box;
  const SurfaceRect clip = VisiblePart(box);
  if (clip.width <= 0) return;  // nothing of it inside the frame
  surface.FillRect(clip, item.backColour);

  const std::vector<std::string_view> lines = SplitTextLines(item.text);
  const int64_t s = std::clamp(item.fontSize, 1, kLargestFontSize);
  const int64_t n = static_cast<int64_t>(lines.size());
  const int64_t tx = int64_t{box.x} + item.leftMargin;
  const int64_t ty = int64_t{box.y} + std::max<int64_t>(0, (int64_t{box.height} - s * n) / 2);

  TextFont font;
  font.faceName = std::string(FieldText(project.fontNames[std::clamp(item.font, 0, kMaxFonts - 1)]));
  font.cellHeight = static_cast<int>(s);
  font.italic = (item.style & kStyleItalic) != 0;
  font.underline = (item.style & kStyleUnderline) != 0;
  surface.SetFont(font);

  // A line is handed to the rasteriser only when some of it can reach the
  // clip; a line is at most its byte count times the size wide.
  auto drawLine = [&](std::string_view line, int64_t x, int64_t y, uint32_t colour) {
    if (line.empty()) return;
    const int64_t reach = s * (static_cast<int64_t>(line.size()) + 2);
    if (x >= int64_t{clip.x} + clip.width + s || x + reach <= clip.x) return;
    if (y >= int64_t{clip.y} + clip.height + s || y + 2 * s <= clip.y) return;
    surface.DrawTextLine(line, static_cast<int>(x), static_cast<int>(y), colour, clip);
  };
  const bool bold = (item.style & kStyleBold) != 0;
  if (item.style & kStyleShadow) {
    const int64_t offset = s / 10;
    for (int64_t i = 0; i < n; ++i) {
      drawLine(lines[i], tx + offset, ty + offset + s * i, kShadowColour);
      if (bold) drawLine(lines[i], tx + offset + 1, ty + offset + s * i, kShadowColour);
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    drawLine(lines[i], tx, ty + s * i, item.composite.textColour);
    if (bold) drawLine(lines[i], tx + 1, ty + s * i, item.composite.textColour);
  }
}

void PageRenderer::RenderPhase(const Project& project, const PhaseItem* items, int count, PageRaster& raster,
                               HighlightMask& mask, TextSurface& surface) {
  for (int i = 0; i < count; ++i) DrawItem(project, items[i], surface);
  const DrawnView drawn{surface.Row(0), surface.WordsPerRow()};
  for (int i = 0; i < count; ++i) CompositeBox(drawn, items[i].composite, raster, mask);
}

void PageRenderer::RenderPageItems(const Project& project, int page, PageRaster& raster, HighlightMask& mask) {
  if (!surface_) surface_ = std::make_unique<TextSurface>();
  RenderPageItems(project, page, raster, mask, *surface_);
}

void PageRenderer::RenderPageItems(const Project& project, int page, PageRaster& raster, HighlightMask& mask,
                                   TextSurface& surface) {
  if (!ValidPage(page)) return;
  if (raster.width != kFrameWidth || raster.height != kFrameHeight ||
      raster.data.size() < raster.stride() * kFrameHeight)
    EnsureFrameRaster(raster);
  const MenuPage& p = project.pages[page];
  const int64_t base = SlotBase(project, page);
  std::array<PhaseItem, kMaxMenuButtons> items;

  // Labels, each with its own font.
  const int labels = LabelCountOf(p);
  for (int i = 0; i < labels; ++i) {
    PhaseItem& it = items[i];
    it = PhaseItem{};
    it.composite.box = LabelRect(p, i);
    it.composite.textColour = ColourOf(p.labelTextColour[i]);
    // A label showing its picture has an invisible box whatever its level.
    it.composite.transparency =
        UsesPicture(p.labelBackColour[i]) ? 0 : std::clamp(p.labelBackTransparency[i], 0, kOpaque);
    it.composite.decoration = DecodeDecoration(p.labelDecoration[i]);
    it.backColour = ColourOf(p.labelBackColour[i]);
    it.text = SlotText(project, base + i);
    it.font = p.labelFont[i];
    it.fontSize = p.labelFontSize[i];
    it.leftMargin = p.labelLeftMargin[i];
    it.style = p.labelStyle[i];
  }
  RenderPhase(project, items.data(), labels, raster, mask, surface);

  // Menu buttons, then link buttons: one style for all buttons of a kind,
  // an individual size where set.
  auto buttonItem = [&](PhaseItem& it, const auto& style, ItemRect box, int64_t slot) {
    it = PhaseItem{};
    it.composite.box = box;
    it.composite.textColour = ColourOf(style.textColour);
    it.composite.transparency = std::clamp(style.backTransparency, 0, kOpaque);
    it.composite.decoration = DecodeDecoration(style.decoration);
    it.composite.button = true;
    it.composite.highlightMode = HighlightModeOf(style.selectColour);
    it.backColour = ColourOf(style.backColour);
    it.text = SlotText(project, slot);
    it.font = style.font;
    it.fontSize = SlotFontSize(project, slot) != 0 ? SlotFontSize(project, slot) : style.fontSize;
    it.leftMargin = style.leftMargin;
    it.style = style.style;
  };
  const int menuButtons = MenuButtonCountOf(p);
  for (int i = 0; i < menuButtons; ++i)
    buttonItem(items[i], p.menuButtons, MenuButtonRect(p, i), base + kMenuSlotBase + i);
  RenderPhase(project, items.data(), menuButtons, raster, mask, surface);

  const int linkButtons = LinkButtonCountOf(p);
  for (int i = 0; i < linkButtons; ++i)
    buttonItem(items[i], p.linkButtons, LinkButtonRect(p, i), base + kLinkSlotBase + i);
  RenderPhase(project, items.data(), linkButtons, raster, mask, surface);
}

}  // namespace brambling

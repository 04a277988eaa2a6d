// The page renderer: one menu page into the 720 x 480 PageRaster (the
// background, the label pictures, then labels, menu buttons and link
// buttons drawn as boxes with text) and the HighlightMask of the button
// pixels. The editor preview and the disc build use the same code, so the
// preview is what goes on the disc.
//
// Editor: LoadLabelImages, PreparePageBackground, RenderPageItems; the
// raster as it stood before RenderPageItems may be kept (the editor's
// background layer) and an items-only repaint starts from a copy of it.
// Disc: LoadLabelImages, LoadDiscBackground, PasteLabelImages, mask
// cleared, RenderPageItems (RenderPageForDisc does all of it).
//
// Every field of the page is taken as it stands in the project, however
// it got there: counts, font indexes and slot numbers are clamped to their
// arrays, and boxes are cut at the frame edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/frame_buffers.h"
#include "model/project.h"
#include "picture/picture_input.h"

namespace brambling {

class TextSurface;

// The decoded label pictures of the page last loaded. All share one pool
// the size of one frame.
class LabelImageStore {
 public:
  static constexpr std::size_t kPoolSize = RasterStride(kFrameWidth) * kFrameHeight;  // 1,036,800

  struct Entry {
    bool present = false;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::size_t offset = 0;  // into the pool
  };

  void Clear();
  void ClearEntry(int label) { entries_[label] = Entry{}; }
  // Appends a picture (rows bottom-up, blue-green-red); false when it does
  // not fit into what is left of the pool.
  bool Store(int label, const PageRaster& picture);
  bool HasRoom() const { return used_ < kPoolSize; }
  const Entry& entry(int label) const { return entries_[label]; }
  // Row j of a stored picture, counted from its top.
  const uint8_t* RowFromTop(int label, int j) const;

 private:
  std::vector<uint8_t> pool_;  // kPoolSize bytes once a picture is stored
  std::size_t used_ = 0;
  Entry entries_[kMaxLabels];
};

// The aspect code of the page's menu domain (menuAspect entry 0 for a
// title-menu page, entry vtsIndex + 1 otherwise).
int PageAspectCode(const Project& project, int page);

class PageRenderer {
 public:
  // withSurface false: no text surface of its own; RenderPageItems is then
  // given one.
  explicit PageRenderer(bool withSurface = true);
  ~PageRenderer();
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;

  // Every pixel in the page's background colour (flag bits ignored); the
  // raster is made 720 x 480 first.
  static void FillPageColour(const Project& project, int page, PageRaster& raster);

  // Decodes the label pictures of the page into the store (in scratch space
  // of its own: the caller's raster is not touched). Failures leave a
  // label without its picture, silently.
  void LoadLabelImages(const Project& project, int page, PictureLoader& loader);
  void PasteLabelImages(const Project& project, int page, PageRaster& raster) const;

  // Editor form: without the JPEG module no picture is shown at all; a
  // background picture that fails to load is replaced by the page colour.
  // Uses the loader's one-entry cache.
  void PreparePageBackground(const Project& project, int page, PictureLoader& loader, bool jpegModuleLoaded,
                             PageRaster& raster);

  // Disc form of the background: the picture (TV border on, no cache) or
  // the page colour. Returns the loader's code (0 = success).
  static int LoadDiscBackground(const Project& project, int page, PictureLoader& loader, PageRaster& raster);
  // The DOS paths of the pictures LoadLabelImages and LoadDiscBackground
  // ask the loader for on a disc page (a path may come more than once).
  static std::vector<std::string_view> DiscPicturePaths(const Project& project, int page);

  // Labels, then menu buttons, then link buttons over the raster, which
  // holds the background layer; writes the mask inside button boxes only.
  void RenderPageItems(const Project& project, int page, PageRaster& raster, HighlightMask& mask);
  // The same drawn on the given surface (a few surfaces serve many
  // renderers: the items take little of a page's time).
  void RenderPageItems(const Project& project, int page, PageRaster& raster, HighlightMask& mask, TextSurface& surface);

  // The whole disc sequence; returns the loader's code of a failing
  // background picture (the build adds 100), else 0.
  int RenderPageForDisc(const Project& project, int page, PictureLoader& loader, PageRaster& raster,
                        HighlightMask& mask);

  const LabelImageStore& labelImages() const { return labelImages_; }

 private:
  struct PhaseItem;
  static void DrawItem(const Project& project, const PhaseItem& item, TextSurface& surface);
  static void RenderPhase(const Project& project, const PhaseItem* items, int count, PageRaster& raster,
                          HighlightMask& mask, TextSurface& surface);

  std::unique_ptr<TextSurface> surface_;
  LabelImageStore labelImages_;
  PageRaster pictureScratch_{0, 0, {}};  // label pictures decode here
};

}  // namespace brambling

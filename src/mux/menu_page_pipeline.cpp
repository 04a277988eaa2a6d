#include "mux/menu_page_pipeline.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/sjis.h"
#include "base/trace_sink.h"
#include "mux/finished_menu_vob.h"
#include "render/page_renderer.h"

namespace brambling {

namespace {

constexpr uint32_t kBit31 = 0x80000000u;

// Keeps the lines of one page for the builder to write in their place.
class LineRecorder : public TraceSink {
 public:
  std::vector<std::string>* lines = nullptr;
  void Write(const std::string& line) override { lines->push_back(line); }
};

// What a page taken holds beyond its results' sizes, for a slot no page
// will use again.
void ReleaseBuffers(PreparedPage& page) {
  decltype(page.gop.bytes)().swap(page.gop.bytes);
  page.gop.dirtyBytes = 0;
  page.gop.bitPosition = 0;
  std::vector<uint8_t>().swap(page.subpicturePacks.bytes);
  std::vector<std::string>().swap(page.encoderTrace);
  page.frame.reset();
}

}  // namespace

bool IsFirstPlayPage(const MenuPage& page) {
  return page.domain == TitleMenu && (static_cast<uint32_t>(page.firstPlay) & kBit31);
}

// What one worker needs for a page; made when first needed, kept for the
// pages after. A still page is coded once: its encoder keeps no slices for
// a repeat.
struct MenuPagePipeline::Workspace {
  Workspace(const PictureLoader& model, FittedPictureCache& pictures, const std::unordered_map<std::string, int>& uses,
            AttemptBuffers& attempts, WorkerPool& pool, const EncodeOptions& options)
      : loader(model.host(), model.jpegModule()),
        renderer(false),
        encoder(nullptr, Mpeg2EncoderConfig{.pool = &pool, .reuseSlices = false, .attemptBuffers = &attempts}) {
    encoder.SetOptions(options);
    loader.SetSharedCache(&pictures, [&uses](std::string_view dosPath) {
      const auto it = uses.find(std::string(dosPath));
      return it != uses.end() && it->second > 1;
    });
    if (!model.movedPictureFolder().empty())
      loader.SetMovedPictureFolder(model.movedPictureFolder(),
                                   [this](std::string_view dosPath, const std::string& host) {
                                     if (found) found->push_back({std::string(dosPath), host});
                                   });
  }
  std::vector<PreparedPage::Found>* found = nullptr;  // of the picture being loaded
  PictureLoader loader;
  PageRenderer renderer;
  PageRaster raster;
  HighlightMask mask;
  SubpictureUnit subpictureUnit;
  Mpeg2StillEncoder encoder;
  LineRecorder trace;
};

MenuPagePipeline::MenuPagePipeline(const Project& project, const PictureLoader& loader, const std::vector<int>& aspects,
                                   bool tracing, WorkerPool& pool, int window, MenuProfile profile, TextStart text)
    : project_(project),
      loader_(loader),
      aspects_(aspects),
      tracing_(tracing),
      pool_(pool),
      profile_(profile),
      pageCount_(static_cast<int>(aspects.size())),
      slots_(static_cast<std::size_t>(std::clamp(window, 1, std::max(pageCount_, 1)))) {
  // A page's work is mostly reading the pictures it is the first to use.
  std::vector<uint64_t> cost(static_cast<std::size_t>(pageCount_), 0);
  for (int p = 0; p < pageCount_; ++p)
    for (std::string_view path : PageRenderer::DiscPicturePaths(project_, p))
      if (++pictureUses_[std::string(path)] == 1 && static_cast<int>(slots_.size()) >= pageCount_)
        cost[static_cast<std::size_t>(p)] += loader_.ReadCostOf(path);
  startOrder_.resize(static_cast<std::size_t>(pageCount_));
  for (int p = 0; p < pageCount_; ++p) startOrder_[static_cast<std::size_t>(p)] = p;
  std::stable_sort(startOrder_.begin(), startOrder_.end(),
                   [&](int a, int b) { return cost[static_cast<std::size_t>(a)] > cost[static_cast<std::size_t>(b)]; });
  startRank_.resize(startOrder_.size());
  for (int i = 0; i < pageCount_; ++i)
    startRank_[static_cast<std::size_t>(startOrder_[static_cast<std::size_t>(i)])] = i;
  if (text == TextStart::WithPages && pageCount_ > 0) {
    textStarted_ = true;
    WarmUpText(false);
  }
  while (started_ < pageCount_ && started_ < static_cast<int>(slots_.size()))
    Start(startOrder_[static_cast<std::size_t>(started_++)]);
}

MenuPagePipeline::~MenuPagePipeline() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  changed_.notify_all();  // pages waiting for the text go
  changed_.wait(lock, [&] { return inWork_ == 0; });
}

void MenuPagePipeline::Start(int page) {
  Slot& slot = slots_[static_cast<std::size_t>(page) % slots_.size()];
  {
    std::lock_guard lock(mutex_);
    slot.backgroundLoaded = false;
    slot.ready = false;
    ++inWork_;
  }
  pool_.Submit([this, page, &slot] {
    bool skip;
    {
      std::lock_guard lock(mutex_);
      skip = stopping_;
    }
    if (!skip) {
      try {
        Prepare(page, slot.prepared);
      } catch (...) {
        slot.prepared.error = std::current_exception();
      }
    }
    std::lock_guard lock(mutex_);
    slot.ready = true;
    --inWork_;
    changed_.notify_all();
  });
}

const PreparedPage& MenuPagePipeline::Next() {
  // The slot of the page taken before is free again: the page a window
  // ahead goes into it; when none is left, its buffers are let go.
  if (next_ > 0) {
    if (started_ < pageCount_)
      Start(startOrder_[static_cast<std::size_t>(started_++)]);
    else
      ReleaseBuffers(slots_[static_cast<std::size_t>(next_ - 1) % slots_.size()].prepared);
  }
  Slot& slot = slots_[static_cast<std::size_t>(next_) % slots_.size()];
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slot.ready; });
  }
  ++next_;
  if (slot.prepared.error) std::rethrow_exception(slot.prepared.error);
  return slot.prepared;
}

MenuPagePipeline::Background MenuPagePipeline::BackgroundOf(int page) {
  if (page < next_ || page >= pageCount_ || startRank_[static_cast<std::size_t>(page)] >= started_)
    throw std::logic_error("MenuPagePipeline::BackgroundOf: page not in the window");
  Slot& slot = slots_[static_cast<std::size_t>(page) % slots_.size()];
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return slot.backgroundLoaded || slot.ready; });
  return {slot.prepared.pictureCode, slot.prepared.failure};
}

// Here, not on a worker: the workers may all be waiting for it.
void MenuPagePipeline::StartText() {
  if (textStarted_ || pageCount_ == 0) return;
  textStarted_ = true;
  WarmUpText(true);
  WarmUpSurfaces();
}

// A surface draws a page's items slowly the first time (it loads each font
// and draws each line once): the ones the workers will use are made here,
// each drawing the first page's items, as long as some background is still
// being read (the workers are busy with the pictures then, and this thread
// would only wait for them). The one the text was made ready with counts
// for none: it has drawn no page's items. On one or two workers this thread
// would take the processor a picture is decoded on: the pages make their
// surfaces themselves.
void MenuPagePipeline::WarmUpSurfaces() {
  if (pool_.threadCount() < 3) return;
  const int wanted = std::min({kMaxSurfaces, pool_.threadCount(), pageCount_ + 1});
  std::unique_ptr<PageRaster> raster;
  std::unique_ptr<HighlightMask> mask;
  std::unique_ptr<PageRenderer> renderer;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      const bool reading = std::any_of(slots_.begin(), slots_.end(),
                                       [](const Slot& slot) { return !slot.backgroundLoaded && !slot.ready; });
      if (surfacesMade_ >= wanted || stopping_ || !reading) return;
      ++surfacesMade_;
    }
    std::unique_ptr<TextSurface> surface;
    try {
      if (!renderer) {
        raster = std::make_unique<PageRaster>();
        mask = std::make_unique<HighlightMask>();
        renderer = std::make_unique<PageRenderer>(false);
      }
      surface = std::make_unique<TextSurface>();
      renderer->RenderPageItems(project_, 0, *raster, *mask, *surface);
    } catch (...) {
      std::lock_guard lock(mutex_);
      --surfacesMade_;
      changed_.notify_all();
      return;
    }
    ReturnSurface(std::move(surface));
  }
}

std::unique_ptr<MenuPagePipeline::Workspace> MenuPagePipeline::TakeWorkspace() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<Workspace> workspace = std::move(idle_.back());
      idle_.pop_back();
      return workspace;
    }
  }
  return std::make_unique<Workspace>(loader_, pictures_, pictureUses_, attemptBuffers_, pool_,
                                     EncodeOptionsOf(project_));
}

void MenuPagePipeline::ReturnWorkspace(std::unique_ptr<Workspace> workspace) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(workspace));
}

// The font list is read and a first line of text is shaped on a worker (or
// on the calling thread) while the first pictures are decoded, instead of
// when the first page's items are drawn; the pages draw once it is done, so
// the libraries' shared tables are made before any other thread uses them.
// Its surface is the first one kept.
void MenuPagePipeline::WarmUpText(bool onThisThread) {
  {
    std::lock_guard lock(mutex_);
    ++inWork_;
    ++surfacesMade_;
  }
  auto warmUp = [this] {
    std::unique_ptr<TextSurface> surface;
    try {
      PrepareFontDatabase();
      surface = std::make_unique<TextSurface>();
      TextFont font;
      font.faceName = std::string(FieldText(project_.fontNames[0]));
      font.cellHeight = 20;
      surface->SetFont(font);
      // Shaped on the side; the clip keeps every pixel of the surface.
      surface->DrawTextLine("B1", -1000, -1000, 0xFFFFFF, {0, 0, 1, 1});
    } catch (...) {
      surface.reset();
    }
    std::lock_guard lock(mutex_);
    textReady_ = true;
    if (surface)
      idleSurfaces_.push_back(std::move(surface));
    else
      --surfacesMade_;
    --inWork_;
    changed_.notify_all();
  };
  if (onThisThread)
    warmUp();
  else
    pool_.Submit(warmUp);
}

std::unique_ptr<TextSurface> MenuPagePipeline::TakeSurface() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(
        lock, [&] { return stopping_ || (textReady_ && (!idleSurfaces_.empty() || surfacesMade_ < kMaxSurfaces)); });
    // A pipeline stopped before its text was started leaves the page.
    if (!textReady_) throw std::runtime_error("menu pages stopped");
    if (!idleSurfaces_.empty()) {
      std::unique_ptr<TextSurface> surface = std::move(idleSurfaces_.back());
      idleSurfaces_.pop_back();
      return surface;
    }
    ++surfacesMade_;
  }
  try {
    return std::make_unique<TextSurface>();
  } catch (...) {
    std::lock_guard lock(mutex_);
    --surfacesMade_;
    changed_.notify_all();
    throw;
  }
}

void MenuPagePipeline::ReturnSurface(std::unique_ptr<TextSurface> surface) {
  std::lock_guard lock(mutex_);
  idleSurfaces_.push_back(std::move(surface));
  changed_.notify_all();
}

// The page as the builder's loop makes it: label pictures, background,
// items and mask, highlight packs, samples, and a still page's GOP.
void MenuPagePipeline::Prepare(int page, PreparedPage& out) {
  out.page = page;
  out.pictureCode = 0;
  out.highlightTooLarge = false;
  out.encoderTrace.clear();
  out.frame.reset();
  out.error = nullptr;
  out.labelsFound.clear();
  out.backgroundFound.clear();
  out.failure.reset();
  struct Returned {
    MenuPagePipeline& pipeline;
    std::unique_ptr<Workspace> workspace;
    ~Returned() { pipeline.ReturnWorkspace(std::move(workspace)); }
  } held{*this, TakeWorkspace()};
  Workspace& w = *held.workspace;

  w.found = &out.labelsFound;
  w.renderer.LoadLabelImages(project_, page, w.loader);
  w.found = &out.backgroundFound;
  out.pictureCode = PageRenderer::LoadDiscBackground(project_, page, w.loader, w.raster);
  w.found = nullptr;
  if (out.pictureCode != 0) out.failure = LastHostFailure();
  {
    std::lock_guard lock(mutex_);
    slots_[static_cast<std::size_t>(page) % slots_.size()].backgroundLoaded = true;
  }
  changed_.notify_all();
  if (out.pictureCode != 0) return;
  w.renderer.PasteLabelImages(project_, page, w.raster);
  w.mask.Clear();
  {
    struct Returned {
      MenuPagePipeline& pipeline;
      std::unique_ptr<TextSurface> surface;
      ~Returned() { pipeline.ReturnSurface(std::move(surface)); }
    } held{*this, TakeSurface()};
    w.renderer.RenderPageItems(project_, page, w.raster, w.mask, *held.surface);
  }
  if (EncodeHighlightPattern(w.mask, w.subpictureUnit, out.subpicturePacks) != 0) {
    out.highlightTooLarge = true;
    return;
  }
  if (IsFirstPlayPage(project_.pages[page])) {
    out.frame = std::make_unique<SampleFrame>();
    ConvertRasterToSamples(w.raster, project_.brightness, project_.contrast, project_.saturation, *out.frame, &pool_);
    if (profile_ == MenuProfile::Finished)
      MapSamplesToStudioRange(out.frame->samples.data(), out.frame->samples.size());
    return;
  }
  // The samples go into the transform band by band.
  w.encoder.LoadFrameBands([&](int y0, int16_t* rows) {
    ConvertRasterRowsToSamples(w.raster, project_.brightness, project_.contrast, project_.saturation, y0,
                               y0 + Mpeg2StillEncoder::kBandRows, rows);
    if (profile_ == MenuProfile::Finished)
      MapSamplesToStudioRange(rows, std::size_t{SampleFrame::kStride} * Mpeg2StillEncoder::kBandRows);
  });
  w.trace.lines = &out.encoderTrace;
  w.encoder.SetTraceSink(tracing_ ? &w.trace : nullptr);
  int q = StartingQuantiserScaleCode(project_.pictureQuality);
  w.encoder.EncodeGop(aspects_[static_cast<std::size_t>(page)], 1, true, q, out.gop);
}

}  // namespace brambling

// The menu pages of a build prepared on the worker pool: each page is
// rendered, its highlight made into subpicture packs, converted into
// samples and (a still page) encoded on a worker, a window of pages ahead of
// the one being written; the builder takes them in page order on its own
// thread, which writes the packs, the trace lines and the progress as one
// page after another would.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/frame_buffers.h"
#include "encode/mpeg2_encoder.h"
#include "encode/subpicture_encoder.h"
#include "model/project.h"
#include "picture/fitted_picture_cache.h"
#include "picture/picture_input.h"
#include "platform/host_failure.h"
#include "platform/text_rasteriser.h"
#include "platform/worker_pool.h"

namespace brambling {

// One page made ready for the packs.
struct PreparedPage {
  int page = -1;
  // The loader's code of a background picture that failed (the builder's
  // 100 + code), else 0; nothing below is made then.
  int pictureCode = 0;
  // The highlight pattern is too large (204); nothing below is made then.
  bool highlightTooLarge = false;
  SubpicturePacks subpicturePacks;
  // A still page: its one GOP, encoded from the starting quantiser, and the
  // encoder's trace lines in their order.
  GopStream gop;
  std::vector<std::string> encoderTrace;
  // A First Play page: its samples, the builder encodes its GOPs one by one
  // (each GOP carries the quantiser of the one before).
  std::unique_ptr<SampleFrame> frame;
  // Thrown where the page was prepared (no memory), thrown again when the
  // builder takes the page.
  std::exception_ptr error;
  // Pictures taken from the moved-picture folder (PictureLoader), for the
  // builder to tell in page order: those of the label pictures, then the
  // background's.
  struct Found {
    std::string dosPath;
    std::string hostPath;
  };
  std::vector<Found> labelsFound;
  std::vector<Found> backgroundFound;
  // The host failure record of a background that failed, for the builder's
  // thread (the record is kept per thread).
  std::optional<HostFailure> failure;
};

// The intermediate disc's menus (brambling build), or the finished disc's (samples in studio range).
enum class MenuProfile { Intermediate, Finished };

// Whether the page is shown first on a title-menu page: bit 31 of firstPlay.
bool IsFirstPlayPage(const MenuPage& page);

class MenuPagePipeline {
 public:
  // aspects: the menu aspect code the encoder gets for every page. tracing:
  // whether encoder trace lines are kept. window: pages prepared at most at
  // once beyond the one taken.
  // text: whether the text rasteriser is made ready with the first pages
  // (the application object exists), or once StartText is called.
  enum class TextStart { WithPages, Later };
  MenuPagePipeline(const Project& project, const PictureLoader& loader, const std::vector<int>& aspects, bool tracing,
                   WorkerPool& pool, int window, MenuProfile profile = MenuProfile::Intermediate,
                   TextStart text = TextStart::WithPages);
  // Stops: pages not begun are left, those in work are waited for.
  ~MenuPagePipeline();
  MenuPagePipeline(const MenuPagePipeline&) = delete;
  MenuPagePipeline& operator=(const MenuPagePipeline&) = delete;

  // The next page in page order, once ready; valid until the next call.
  // Throws what preparing it threw.
  const PreparedPage& Next();
  // How page p's background loaded (its pictureCode and failure), once it
  // has, without waiting for the rest of the page or taking it: p is one of
  // the pages begun and not yet taken by Next (with a window of every page,
  // any page).
  struct Background {
    int pictureCode = 0;
    std::optional<HostFailure> failure;
  };
  Background BackgroundOf(int page);
  // With TextStart::Later, the pages draw their items once this is called
  // on the thread that made the application object, after it was made; the
  // text rasteriser is made ready on that thread, in the call, and while
  // pictures are still being read the surfaces for the workers are made
  // there too.
  void StartText();
  bool tracing() const { return tracing_; }

 private:
  struct Workspace;
  struct Slot {
    PreparedPage prepared;
    bool backgroundLoaded = false;  // its pictureCode and failure are final
    bool ready = false;
  };
  void Start(int page);
  void Prepare(int page, PreparedPage& out);
  std::unique_ptr<Workspace> TakeWorkspace();
  void ReturnWorkspace(std::unique_ptr<Workspace> workspace);
  void WarmUpText(bool onThisThread);
  void WarmUpSurfaces();
  std::unique_ptr<TextSurface> TakeSurface();
  void ReturnSurface(std::unique_ptr<TextSurface> surface);

  const Project& project_;
  const PictureLoader& loader_;  // the builder's: module and moved-picture folder
  // Every distinct picture of the pages fitted once, for all the workers;
  // kept there are those more than one load asks for (by DOS path).
  FittedPictureCache pictures_;
  std::unordered_map<std::string, int> pictureUses_;
  // The encoders' attempts at several quantisers at once, coded apart.
  AttemptBuffers attemptBuffers_;
  const std::vector<int>& aspects_;
  const bool tracing_;
  WorkerPool& pool_;
  const MenuProfile profile_;
  const int pageCount_;
  std::vector<Slot> slots_;  // page p in slot p % size
  // The pages in the order they are handed to the pool: with a window of
  // every page the largest pictures first (the longest work sets the end),
  // else page order.
  std::vector<int> startOrder_;
  std::vector<int> startRank_;  // page p's place in startOrder_
  int next_ = 0;                // page Next() gives
  int started_ = 0;             // pages handed to the pool

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  int inWork_ = 0;
  std::vector<std::unique_ptr<Workspace>> idle_;
  // Text surfaces, fewer than the workers: drawing the items is a small part
  // of a page, and each surface is a frame of 32-bit pixels.
  static constexpr int kMaxSurfaces = 4;
  int surfacesMade_ = 0;
  bool textStarted_ = false;
  bool textReady_ = false;
  std::vector<std::unique_ptr<TextSurface>> idleSurfaces_;
};

}  // namespace brambling

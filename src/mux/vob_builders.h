// The menu and main-feature VOB builders: every menu page rendered,
// encoded and packed into VIDEO_TS.VOB / VTS_nn_0.VOB, and the dummy main
// feature (a slideshow of the listed pictures or a plain colour) into
// VTS_01_1.VOB, with the sector, cell and time-map bookkeeping.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/build_host.h"
#include "base/frame_buffers.h"
#include "base/trace_sink.h"
#include "encode/mpeg2_encoder.h"
#include "encode/subpicture_encoder.h"
#include "model/project.h"
#include "mux/menu_page_pipeline.h"
#include "mux/pack_writer.h"
#include "mux/vob_layout.h"
#include "picture/picture_input.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "platform/worker_pool.h"

namespace brambling {

// Return codes of both builders.
enum VobBuildCode : int {
  kVobOk = 0,
  kVobListCannotOpen = 1,
  kVobPictureBase = 100,  // + the picture loader's code
  kVobCannotCreate = 201,
  kVobNotWholeSectors = 202,
  kVobShortWrite = 203,
  kVobHighlightTooLarge = 204,
  kVobAborted = 300,
};

// Quantiser a new picture starts with: 12, 6 or 2 for pictureQuality 0, 1, 2.
int StartingQuantiser(const Project& project);

struct MainFeatureProgress {
  int32_t total = 0;    // mainFeatureLength, in half seconds
  int32_t current = 0;  // advanced by the main-feature builder
};

// What the builders leave for the driver's messages and the progress display.
struct VobBuildRecord {
  // The VOB file opened last (DOS path, at most 259 bytes).
  std::string lastVobName;
  MainFeatureProgress mainFeatureProgress;
};

// The main-feature pictures the builder loads from the list file, in the
// order it loads them: one per chapter slot of the main feature (comment
// lines and lines too long are passed over, "END" ends the list, the end
// of the file leaves the plain colour), at most one past a full cell table.
std::vector<std::string> MainFeaturePicturePaths(const Project& project, HostFileReader& list);

class VobBuilders {
 public:
  // trace: the run's trace log, null when nothing is logged. workerThreads:
  // the pool's size, 0 for WorkerThreadCount(); the output does not depend
  // on it.
  VobBuilders(const HostContext& host, TraceSink* trace, VobBuildRecord& record, BuildHost& ui, PictureLoader& loader,
              int workerThreads = 0);
  ~VobBuilders();

  // Pages in page-store order; the caller marks the menu stage meanwhile. Writes workOutputFolder + "VIDEO_TS.VOB" /
  // "VTS_nn_0.VOB". The pages are prepared on the worker pool, a window
  // ahead; packs, trace lines, progress and the abort check follow on the
  // calling thread page by page, so a failure or a cancel ends the run at
  // the same page, with the same files, as one page after another would.
  int BuildMenuVobs(const Project& project, MenuLayout& layout);
  // Begins preparing every menu page of project on the worker pool now, before the run writes
  // anything; the next BuildMenuVobs of the same project takes those pages. tracing: whether the
  // run will have a trace (when it has one after all, the pages are prepared again). Without one,
  // a main feature of a plain colour has its GOP encoded on the pool first, for the next
  // BuildMainFeatureVob.
  void BeginMenuPages(const Project& project, bool tracing);
  // The picture loader's code for page p's background once it has loaded (0: read, or no
  // picture), with its host failure noted on this thread; needs BeginMenuPages.
  int BackgroundCodeOf(int page);
  // The run's trace log, once it is open.
  void SetTraceSink(TraceSink* trace) { trace_ = trace; }
  // The menu pages' samples for the next BuildMenuVobs: the intermediate
  // disc's (the default) or the finished disc's (studio range; the files
  // are then re-timed by RetimeFinishedMenuVobs).
  void SetMenuProfile(MenuProfile profile) { menuProfile_ = profile; }
  // listFileHost: TMP_FILE.lst (read only when bit 31 of
  // mainFeatureSource is set). Writes VTS_01_1.VOB.
  int BuildMainFeatureVob(const Project& project, const std::string& listFileHost, TitleLayout& layout);

  // The picture named by the last failing load (DOS path, CP932).
  const std::string& picturePath() const { return picturePath_; }

 private:
  struct VobFile;
  int WriteMenuPages(const Project& project, MenuLayout& layout, VobFile& file, std::vector<uint32_t>& pageEnd);
  int WriteMainFeature(const Project& project, std::optional<HostFileReader>& list, VobFile& file, TitleLayout& layout);
  int EncodeAndPack(const Project& project, const VobuSource& source, VobuCounters& counters, VobFile& file);
  struct PlainGop;
  void BeginPlainMainFeature(const Project& project);
  std::shared_ptr<PlainGop> TakePlainGop(const Project& project);

  const HostContext& host_;
  TraceSink* trace_;
  VobBuildRecord& record_;
  BuildHost& ui_;
  PictureLoader& loader_;
  Mpeg2StillEncoder& Encoder();

  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<Mpeg2StillEncoder> encoder_;  // First Play pages and the main feature, made when needed
  GopStream gop_;
  PackBuffer packs_;
  std::string picturePath_;
  MenuProfile menuProfile_ = MenuProfile::Intermediate;
  // The pages begun by BeginMenuPages (after the pool: it stops first).
  std::vector<int> begunAspects_;
  std::unique_ptr<MenuPagePipeline> begunPages_;
  std::shared_ptr<PlainGop> plainGop_;  // begun by BeginMenuPages
};

}  // namespace brambling

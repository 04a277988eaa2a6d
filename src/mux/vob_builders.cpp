#include "mux/vob_builders.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "base/text_fields.h"
#include "mux/disc_file_names.h"
#include "mux/menu_page_pipeline.h"
#include "mux/source_list.h"
#include "platform/host_failure.h"
#include "platform/text_rasteriser.h"
#include "render/page_renderer.h"

namespace brambling {

namespace {

constexpr uint32_t kBit31 = 0x80000000u;  // picture instead of colour; First Play page

bool IsCommentLine(std::string_view line) {
  if (line.empty()) return true;
  unsigned char c = static_cast<unsigned char>(line[0]);
  return c <= ' ' || c == 0x7F || c == ';' || c == '/';
}

// The pictures of one GOP in coded order, as the pack writer wants them.
struct GopPictures {
  CodedPicture pictures[kGopPictureCount];
  GopVideo Of(const GopStream& gop) {
    for (int k = 0; k < gop.pictureCount; ++k) {
      pictures[k].start = gop.pictureOffset[k];
      pictures[k].type = kGopPattern[k].codingType;
    }
    return GopVideo{{gop.data(), gop.length()}, {pictures, static_cast<std::size_t>(gop.pictureCount)}};
  }
};

}  // namespace

int StartingQuantiser(const Project& project) { return StartingQuantiserScaleCode(project.pictureQuality); }

// An open VOB file and its DOS name (kept in the record for the messages),
// written through a buffer. A full disk shows at the write that passes the
// buffer on, or at the close (203); the bytes the file holds then tell
// which VOBU was the first one cut short.
struct VobBuilders::VobFile {
  std::optional<HostFileWriter> writer;
  uint64_t stored = 0;  // bytes that reached the file last closed
  // Creates the file; the caller has closed the one before.
  bool Create(const HostContext& host, VobBuildRecord& record, const std::string& dosName) {
    record.lastVobName = dosName;
    auto hostName = host.drives.ToHost(dosName);
    if (!hostName) return false;
    std::optional<HostFile> file = HostFile::CreateForWriting(*hostName);
    if (!file) return false;
    writer.emplace(std::move(*file));
    return true;
  }
  bool open() const { return writer.has_value(); }
  // A failure noted before the close (a picture, a write) stays the one on
  // record unless the close notes its own.
  bool Write(const PackBuffer& packs) { return writer->Write(packs.data(), packs.size()); }
  // Whether every byte written reached the file.
  bool Close() {
    if (!writer) return true;
    const std::optional<HostFailure> before = LastHostFailure();
    const bool complete = writer->Close();
    stored = writer->bytesStored();
    writer.reset();
    if (before && !LastHostFailure()) NoteHostFailure(before->path, before->reason);
    return complete;
  }
};

namespace {

// Every worker keeps a page's pictures and coded GOP in flight: past ten,
// more of them bring a 128-page build a few per cent and cost 4 MiB each.
constexpr int kMaxMenuWorkerThreads = 10;

}  // namespace

VobBuilders::VobBuilders(const HostContext& host, TraceSink* trace, VobBuildRecord& record, BuildHost& ui,
                         PictureLoader& loader, int workerThreads)
    : host_(host),
      trace_(trace),
      record_(record),
      ui_(ui),
      loader_(loader),
      pool_(std::make_unique<WorkerPool>(workerThreads > 0 ? workerThreads
                                                           : std::min(WorkerThreadCount(), kMaxMenuWorkerThreads))) {}

// A main feature of a plain colour is one GOP over and over: made from the
// same samples at the same quantiser, the encoder gives the same bytes.
// Without a trace it is encoded on the pool while the menu pages are
// prepared, with everything it depends on kept to compare at its use.
struct VobBuilders::PlainGop {
  enum State { kQueued, kRunning, kDone, kFailed, kLeft };
  // What the GOP is made from.
  int32_t colour = 0;
  int brightness = 0;
  int contrast = 0;
  int saturation = 0;
  int aspect = 0;
  int qBefore = 0;
  EncodeOptions options;
  // The GOP and the quantiser it leaves.
  std::vector<uint8_t> bytes;
  GopStream::Layout layout;
  int qAfter = 0;

  std::mutex mutex;
  std::condition_variable changed;
  State state = kQueued;

  bool MadeFrom(const Project& project, int q) const {
    const EncodeOptions now = EncodeOptionsOf(project);
    return colour == project.mainFeatureSource && brightness == project.brightness && contrast == project.contrast &&
           saturation == project.saturation && aspect == project.mainFeatureAspect && qBefore == q &&
           options.pictureQuality == now.pictureQuality && options.qualityTendency == now.qualityTendency &&
           options.strictBitLimit == now.strictBitLimit;
  }
  // Done, or left to the caller (kLeft) when no worker has begun it.
  State Claim() {
    std::unique_lock lock(mutex);
    if (state == kQueued) state = kLeft;
    changed.wait(lock, [&] { return state != kRunning; });
    return state;
  }
};

namespace {

// The raster of the main feature's plain colour (mainFeatureSource, 0x00BBGGRR).
void FillPlainColour(int32_t source, PageRaster& raster) {
  raster.width = kFrameWidth;
  raster.height = kFrameHeight;
  raster.data.resize(raster.stride() * kFrameHeight);
  const uint32_t colour = static_cast<uint32_t>(source);
  const uint8_t bgr[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour >> 16)};
  for (std::size_t i = 0; i + 2 < raster.data.size(); i += 3) std::memcpy(&raster.data[i], bgr, 3);
}

}  // namespace

VobBuilders::~VobBuilders() {
  // A GOP begun is waited for; one not begun is left (the pool then skips it).
  if (plainGop_) plainGop_->Claim();
}

void VobBuilders::BeginPlainMainFeature(const Project& project) {
  auto plain = std::make_shared<PlainGop>();
  plain->colour = project.mainFeatureSource;
  plain->brightness = project.brightness;
  plain->contrast = project.contrast;
  plain->saturation = project.saturation;
  plain->aspect = project.mainFeatureAspect;
  plain->qBefore = StartingQuantiser(project);
  plain->options = EncodeOptionsOf(project);
  WorkerPool* pool = pool_.get();
  pool_->Submit([plain, pool] {
    {
      std::lock_guard lock(plain->mutex);
      if (plain->state != PlainGop::kQueued) return;
      plain->state = PlainGop::kRunning;
    }
    PlainGop::State end = PlainGop::kDone;
    try {
      PageRaster raster;
      FillPlainColour(plain->colour, raster);
      SampleFrame frame;
      ConvertRasterToSamples(raster, plain->brightness, plain->contrast, plain->saturation, frame, pool);
      Mpeg2StillEncoder encoder(nullptr, Mpeg2EncoderConfig{.pool = pool});
      encoder.SetOptions(plain->options);
      encoder.LoadFrame(frame);
      GopStream gop;
      int q = plain->qBefore;
      encoder.EncodeGop(plain->aspect, kGopPictureCount, false, q, gop);
      plain->bytes.assign(gop.data(), gop.data() + (gop.bitPosition + 7) / 8);
      plain->layout = gop.LayoutOf();
      plain->qAfter = q;
    } catch (...) {
      end = PlainGop::kFailed;  // the builder encodes it itself
    }
    std::lock_guard lock(plain->mutex);
    plain->state = end;
    plain->changed.notify_all();
  });
  plainGop_ = std::move(plain);
}

// The GOP begun for this main feature, once done; null when there is none
// to use.
std::shared_ptr<VobBuilders::PlainGop> VobBuilders::TakePlainGop(const Project& project) {
  std::shared_ptr<PlainGop> plain = std::move(plainGop_);
  if (!plain || plain->Claim() != PlainGop::kDone || trace_ != nullptr ||
      !plain->MadeFrom(project, StartingQuantiser(project)))
    return nullptr;
  return plain;
}

Mpeg2StillEncoder& VobBuilders::Encoder() {
  if (!encoder_) encoder_ = std::make_unique<Mpeg2StillEncoder>(trace_, Mpeg2EncoderConfig{.pool = pool_.get()});
  return *encoder_;
}

int VobBuilders::EncodeAndPack(const Project& project, const VobuSource& source, VobuCounters& counters,
                               VobFile& file) {
  PackGop(project, source, counters, packs_, trace_);
  int code = kVobOk;
  if (packs_.size() % kSectorSize != 0) {
    code = kVobNotWholeSectors;
  } else if (!file.Write(packs_)) {
    code = kVobShortWrite;
  }
  gop_.Clear();
  packs_.Clear();
  return code;
}

namespace {

// Where each page is written: the domain of the VOB file open for it (-1
// when none is), whether the page opens that file, and the title set the
// loop holds then (for the trace).
struct PageFile {
  int domain = -1;
  bool opens = false;
  int currentVts = -1;
};

// A title-menu page opens VIDEO_TS.VOB when it is the store's first page; a
// page of a title set other than the one before opens its VTS_nn_0.VOB. A
// title-set index outside 0..98 counts as title set 99 (as for the aspect),
// so such pages share one file instead of each reopening it.
std::vector<PageFile> PlanPageFiles(const Project& project, int pageCount) {
  std::vector<PageFile> files(static_cast<std::size_t>(pageCount));
  int domain = -1;
  int currentVts = -1;
  for (int p = 0; p < pageCount; ++p) {
    const MenuPage& page = project.pages[p];
    const int pageVts = ClampInt(page.vtsIndex, 0, kDomainCount - 2);
    PageFile& f = files[static_cast<std::size_t>(p)];
    if (page.domain == TitleMenu && p == 0) {
      domain = 0;
      f.opens = true;
    } else if (page.domain != TitleMenu && pageVts != currentVts) {
      currentVts = pageVts;
      domain = currentVts + 1;
      f.opens = true;
    }
    f.domain = domain;
    f.currentVts = currentVts;
  }
  return files;
}

// The menu aspect code each page is encoded with: its file's domain's.
std::vector<int> MenuAspectsOf(const Project& project, const std::vector<PageFile>& files) {
  std::vector<int> aspects;
  for (const PageFile& f : files) aspects.push_back(project.menuAspect[std::max(f.domain, 0)]);
  return aspects;
}

// The first page of pages first .. last whose data did not all reach a file
// that took `stored` bytes (end: the sector past each page's data so far).
int FirstPageCutShort(const std::vector<uint32_t>& end, int first, int last, uint64_t stored) {
  for (int q = first; q < last; ++q)
    if (uint64_t{end[static_cast<std::size_t>(q)]} * kSectorSize > stored) return q;
  return last;
}

}  // namespace

int VobBuilders::BuildMenuVobs(const Project& project, MenuLayout& layout) {
  layout = MenuLayout{};
  VobFile file;
  std::vector<uint32_t> pageEnd(kMaxPages, 0);
  const int code = WriteMenuPages(project, layout, file, pageEnd);
  // What the buffer still holds goes to the file now, whatever ended the
  // run: a page whose bytes do not all arrive is the short write (203) that
  // one page after another would have met first.
  if (layout.highestDomain >= 0 && !file.Close()) {
    const int last = layout.currentPageNumber - 1;
    layout.currentPageNumber =
        1 + FirstPageCutShort(pageEnd, layout.domains[layout.highestDomain].firstPage, last, file.stored);
    return kVobShortWrite;
  }
  return code;
}

void VobBuilders::BeginMenuPages(const Project& project, bool tracing) {
  begunPages_.reset();
  const int pageCount = ClampInt(project.pageCount, 0, kMaxPages);
  begunAspects_ = MenuAspectsOf(project, PlanPageFiles(project, pageCount));
  // The pictures are read while this thread makes the text rasteriser's
  // application object; the pages draw their items once it is there. A
  // window of every page: each background is loaded before the run (a
  // prepared still page keeps only its coded bytes and packs).
  PrepareGuiEnvironment();
  // The plain main feature's GOP goes first: its buffers are let go long
  // before the pages all wait to be written, the build's largest moment.
  if (plainGop_) plainGop_->Claim();
  plainGop_.reset();
  if (!tracing && !(static_cast<uint32_t>(project.mainFeatureSource) & kBit31) && project.mainFeatureLength > 0)
    BeginPlainMainFeature(project);
  begunPages_ =
      std::make_unique<MenuPagePipeline>(project, loader_, begunAspects_, tracing, *pool_, std::max(pageCount, 1),
                                         MenuProfile::Intermediate, MenuPagePipeline::TextStart::Later);
  EnsureGuiApplication();
  begunPages_->StartText();
}

int VobBuilders::BackgroundCodeOf(int page) {
  const MenuPagePipeline::Background background = begunPages_->BackgroundOf(page);
  if (background.pictureCode != 0 && background.failure)
    NoteHostFailure(background.failure->path, background.failure->reason);
  return background.pictureCode;
}

int VobBuilders::WriteMenuPages(const Project& project, MenuLayout& layout, VobFile& file,
                                std::vector<uint32_t>& pageEnd) {
  gop_.Clear();
  packs_.Clear();
  const std::string folder(FieldText(project.workOutputFolder));
  const int pageCount = ClampInt(project.pageCount, 0, kMaxPages);
  const std::vector<PageFile> files = PlanPageFiles(project, pageCount);
  std::vector<int> aspects = MenuAspectsOf(project, files);

  // The pages begun before the run serve when nothing they depend on has
  // changed since.
  std::unique_ptr<MenuPagePipeline> begun = std::move(begunPages_);
  if (begun && (aspects != begunAspects_ || (trace_ != nullptr && !begun->tracing()) ||
                menuProfile_ != MenuProfile::Intermediate))
    begun.reset();
  std::unique_ptr<MenuPagePipeline> own;
  if (!begun) {
    // The text rasteriser's application object belongs to this thread.
    EnsureGuiApplication();
    own = std::make_unique<MenuPagePipeline>(project, loader_, aspects, trace_ != nullptr, *pool_,
                                             2 * pool_->threadCount(), menuProfile_);
  }
  MenuPagePipeline& pipeline = begun ? *begun : *own;
  VobuCounters counters;
  for (int p = 0; p < pageCount; ++p) {
    const MenuPage& page = project.pages[p];
    const PageFile& where = files[static_cast<std::size_t>(p)];
    layout.currentPageNumber = p + 1;
    if (where.opens) {
      const std::string name =
          where.domain == 0 ? VideoManagerFileName("VOB") : TitleSetFileName(where.domain, 0, "VOB");
      if (layout.highestDomain >= 0 && !file.Close()) {
        layout.currentPageNumber =
            1 + FirstPageCutShort(pageEnd, layout.domains[layout.highestDomain].firstPage, p - 1, file.stored);
        return kVobShortWrite;
      }
      if (!file.Create(host_, record_, folder + name)) return kVobCannotCreate;
      counters = VobuCounters{};
      layout.highestDomain = where.domain;
      layout.domains[where.domain].firstPage = p;
    }
    if (!file.open()) return kVobCannotCreate;  // title-menu pages not starting the store
    const int domain = layout.highestDomain;
    TraceLine(trace_, "Type=%d, PageNo=%d, VmgVtsNo=%d, VtsNo=%d(Menu).\n", page.domain, p, layout.highestDomain,
              where.currentVts);

    // Picture: background, label pictures, items, mask; highlight packs.
    const PreparedPage& prepared = pipeline.Next();
    const PictureLoader::PictureFound& found = loader_.movedPictureFound();
    if (found)
      for (const PreparedPage::Found& f : prepared.labelsFound) found(f.dosPath, f.hostPath);
    if (static_cast<uint32_t>(page.background) & kBit31) {
      TraceLine(trace_, "%03d: %s Read(Menu).\n", p + 1, FieldText(page.backgroundPath).data());
    }
    if (found)
      for (const PreparedPage::Found& f : prepared.backgroundFound) found(f.dosPath, f.hostPath);
    if (prepared.pictureCode != 0) {
      picturePath_ = std::string(FieldText(page.backgroundPath));
      if (prepared.failure) NoteHostFailure(prepared.failure->path, prepared.failure->reason);
      return kVobPictureBase + prepared.pictureCode;
    }
    if (prepared.highlightTooLarge) return kVobHighlightTooLarge;
    TraceLine(trace_, "CapPageNum=%d\n", prepared.subpicturePacks.count);
    int q = StartingQuantiser(project);

    const bool firstPlay = IsFirstPlayPage(page);
    const int pictures = firstPlay ? kGopPictureCount : 1;
    const int gops = firstPlay ? 2 * ((page.firstPlay & 0xFF) + 1) : 1;
    counters.vobNumber += 1;
    counters.cellNumber = 1;
    counters.gopInCell = 0;
    const int aspect = project.menuAspect[domain];
    if (firstPlay) {
      Encoder().SetTraceSink(trace_);
      Encoder().SetOptions(EncodeOptionsOf(project));
      Encoder().LoadFrame(*prepared.frame);
    }
    for (int gi = 0; gi < gops; ++gi) {
      ui_.PumpWaitingMessages();
      if (ui_.AbortRequested()) return kVobAborted;
      // A still page's one GOP is encoded already; its trace lines come here.
      const GopStream* gop = &prepared.gop;
      if (firstPlay) {
        Encoder().EncodeGop(aspect, pictures, false, q, gop_);
        gop = &gop_;
      } else if (trace_) {
        for (const std::string& line : prepared.encoderTrace) trace_->Write(line);
      }
      layout.pages[p].lastVobuSector = counters.sector;
      GopPictures coded;
      VobuSource source;
      source.kind = firstPlay ? VobuKind::FirstPlayPage : VobuKind::StillMenuPage;
      source.gopIndex = gi;
      source.page = p;
      source.video = coded.Of(*gop);
      if (!firstPlay)
        source.subpicturePacks = {prepared.subpicturePacks.bytes.data(), prepared.subpicturePacks.bytes.size()};
      if (int code = EncodeAndPack(project, source, counters, file)) return code;
      pageEnd[static_cast<std::size_t>(p)] = counters.sector;
      counters.gopInCell += 1;
    }
    layout.pages[p].endSector = counters.sector;
    layout.domains[domain].totalSectors = counters.sector;
    layout.domains[domain].pageCount += 1;
    ui_.DrawProgress(static_cast<double>(p) / (2.0 * pageCount), kBuildProgressColour);
  }
  return kVobOk;
}

std::vector<std::string> MainFeaturePicturePaths(const Project& project, HostFileReader& list) {
  std::vector<std::string> paths;
  const int length = project.mainFeatureLength;
  const int interval = project.chapterInterval > 0 ? project.chapterInterval : 1;
  for (int vobu = 0, slots = 0; vobu < length && slots <= kMaxCells; vobu += interval, ++slots) {
    for (;;) {
      std::string line;
      const ListLine got = ReadListLine(list, line);
      if (got == ListLine::kEnd || got == ListLine::kError) return paths;
      if (got == ListLine::kTooLong || IsCommentLine(line)) continue;
      if (SjisEqualsIgnoreCase(line, "END")) return paths;
      paths.push_back(std::move(line));
      break;
    }
  }
  return paths;
}

int VobBuilders::BuildMainFeatureVob(const Project& project, const std::string& listFileHost, TitleLayout& layout) {
  layout = TitleLayout{};
  std::optional<HostFileReader> list;
  if (static_cast<uint32_t>(project.mainFeatureSource) & kBit31) {
    std::optional<HostFile> listFile = HostFile::OpenForReading(listFileHost);
    if (!listFile) return kVobListCannotOpen;
    list.emplace(std::move(*listFile));
  }

  VobFile file;
  const int code = WriteMainFeature(project, list, file, layout);
  // The buffer's rest reaches the file now, whatever ended the title.
  if (!file.Close()) return kVobShortWrite;
  return code;
}

int VobBuilders::WriteMainFeature(const Project& project, std::optional<HostFileReader>& list, VobFile& file,
                                  TitleLayout& layout) {
  Mpeg2StillEncoder& encoder = Encoder();
  encoder.SetTraceSink(trace_);
  encoder.SetOptions(EncodeOptionsOf(project));
  PageRaster raster;
  SampleFrame frame;
  gop_.Clear();
  packs_.Clear();
  if (!file.Create(host_, record_, std::string(FieldText(project.workOutputFolder)) + TitleSetFileName(1, 1, "VOB")))
    return kVobCannotCreate;

  const int length = project.mainFeatureLength;
  const int interval = project.chapterInterval > 0 ? project.chapterInterval : 1;
  VobuCounters counters;
  counters.vobNumber = 1;
  int vobu = 0;
  int timeMapCounter = 0;
  int picturesRead = 0;
  bool framePlain = false;  // the frame holds the plain colour's samples
  int q = StartingQuantiser(project);
  const int aspect = project.mainFeatureAspect;
  record_.mainFeatureProgress.current = 0;
  // The plain colour's GOP encoded while the pages were prepared: the
  // encoder gets the colour's samples only when it has to encode after all.
  std::shared_ptr<PlainGop> plain = list ? nullptr : TakePlainGop(project);
  bool framePending = false;
  // The GOPs of one picture repeat: from the same samples at the same
  // quantiser the encoder makes the same GOP and ends at the same quantiser.
  // Without a trace (whose lines each GOP writes) the GOP made is used again.
  struct LastGop {
    bool valid = false;
    int qBefore = 0;
    int qAfter = 0;
    std::vector<uint8_t> bytes;
    GopStream::Layout layout;
  } last;

  for (;;) {
    ui_.PumpWaitingMessages();
    if (ui_.AbortRequested()) return kVobAborted;
    if (vobu >= length) return kVobOk;

    bool newPicture = vobu % interval == 0;
    if (newPicture) {
      bool fromList = false;
      if (list) {
        std::string line;
        ListLine got = ReadListLine(*list, line);
        if (got == ListLine::kEnd || got == ListLine::kError) {
          list.reset();
        } else if (got == ListLine::kTooLong || IsCommentLine(line)) {
          continue;  // the same VOBU slot reads the next line
        } else if (SjisEqualsIgnoreCase(line, "END")) {
          return kVobOk;
        } else {
          fromList = true;
          picturePath_ = line;
          TraceLine(trace_, "%03d: %s Read.\n", picturesRead + 1, picturePath_.c_str());
          PictureBorder border{project.overscanMarginX, project.overscanMargin};
          int code = loader_.LoadPicture(picturePath_, kFrameWidth, kFrameHeight, aspect, border, false, raster);
          if (code != 0) return kVobPictureBase + code;
        }
      }
      // The plain colour again: the samples are those of the last picture.
      if (plain && !framePlain) {
        // No list, so every chapter is the plain colour.
        framePlain = true;
        framePending = true;
        last.valid = true;
        last.qBefore = plain->qBefore;
        last.qAfter = plain->qAfter;
        last.bytes = std::move(plain->bytes);
        last.layout = plain->layout;
        plain.reset();
      } else if (fromList || !framePlain) {
        if (!fromList) FillPlainColour(project.mainFeatureSource, raster);
        ConvertRasterToSamples(raster, project.brightness, project.contrast, project.saturation, frame, pool_.get());
        framePlain = !fromList;
        last.valid = false;
      }
      if (!framePending) encoder.LoadFrame(frame);
      picturesRead += 1;
      q = StartingQuantiser(project);
    }

    if (last.valid && trace_ == nullptr && q == last.qBefore) {
      gop_.Restore(last.bytes, last.layout);
      q = last.qAfter;
    } else {
      if (framePending) {
        FillPlainColour(project.mainFeatureSource, raster);
        ConvertRasterToSamples(raster, project.brightness, project.contrast, project.saturation, frame, pool_.get());
        encoder.LoadFrame(frame);
        framePending = false;
      }
      last.qBefore = q;
      encoder.EncodeGop(aspect, kGopPictureCount, false, q, gop_);
      last.qAfter = q;
      last.bytes.assign(gop_.data(), gop_.data() + (gop_.bitPosition + 7) / 8);
      last.layout = gop_.LayoutOf();
      last.valid = true;
    }

    if (newPicture) {
      if (static_cast<int>(layout.cells.size()) >= kMaxCells) return kVobOk;  // cell table full: the title ends
      TitleLayout::Cell cell;
      cell.firstSector = counters.sector;
      cell.programStart = 1;
      cell.cellFlag = counters.sector == 0 ? 2 : 0;
      layout.cells.push_back(cell);
      counters.cellNumber = static_cast<int>(layout.cells.size());
      counters.gopInCell = 0;
    } else {
      counters.gopInCell += 1;
    }
    const uint32_t vobuStart = counters.sector;
    layout.vobus.push_back(TitleLayout::Vobu{vobuStart, 1, counters.cellNumber});
    if (timeMapCounter >= 6 || counters.sector == 0) {
      uint32_t entry = counters.sector;
      if (!layout.timeMap.empty()) entry |= 0x80000000u;
      layout.timeMap.push_back(entry);
      if (counters.sector != 0) timeMapCounter -= 6;
    }

    GopPictures coded;
    VobuSource source;
    source.kind = VobuKind::MainFeature;
    source.gopIndex = vobu;
    source.video = coded.Of(gop_);
    if (int code = EncodeAndPack(project, source, counters, file)) return code;
    timeMapCounter += 1;
    vobu += 1;

    TitleLayout::Cell& cell = layout.cells.back();
    const int halves = counters.gopInCell + 1;
    cell.hours = halves / 7200;
    cell.minutes = (halves % 7200) / 120;
    cell.seconds = (halves % 120) / 2;
    cell.milliseconds = (halves % 2) * 500;
    cell.lastVobuSector = vobuStart;
    cell.lastSector = counters.sector - 1;
    layout.totalSectors = counters.sector;
    record_.mainFeatureProgress.current = vobu;
    ui_.DrawProgress(0.5 + static_cast<double>(vobu) / (2.0 * (length > 0 ? length : 1)), kBuildProgressColour);
  }
}

}  // namespace brambling

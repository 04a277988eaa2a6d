/*
 * Builds a whole disc in temporary folders beside its target and moves it into place at the end.
 * The run goes through the refusals that need no work, then probes the films, builds the menus,
 * encodes or copies and multiplexes the title sets in ascending order, and writes the information
 * files, which need the layouts of the menus and the titles. A step returns nothing to let the run
 * go on, or a result that ends it. The steps meet in shared members: probing fills the maps of
 * films, the builders gather layouts, and the video rate is worked out again before each title
 * from the bytes already on the disc. The free functions after the class hold the arithmetic and
 * naming rules that need no running build.
 */
#include "disc/finished_build.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <memory>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/build_messages.h"
#include "disc/build_run.h"
#include "disc/disc_check.h"
#include "disc/finished_information.h"
#include "disc/finished_menus.h"
#include "disc/main_feature_settings.h"
#include "film/film_helper_client.h"
#include "mux/finished_title_mux.h"
#include "mux/program_stream_reader.h"
#include "nav/button_command.h"
#include "platform/child_process.h"
#include "platform/host_failure.h"
#include "platform/host_files.h"
#include "platform/jpeg_module.h"

namespace brambling {

namespace {

using Clock = std::chrono::steady_clock;

// Pack headers, PES headers and a NAV pack per VOBU, against the payload:
// about 3 % for DVD streams; 5 % keeps a margin for the padding of short
// packs.
constexpr double kPackOverhead = 1.05;
// Information files and their backups of 99 title sets stay below this.
constexpr uint64_t kInformationReserveBytes = 4 * 1024 * 1024;

// How much of the whole run each stage is, for the fraction and the time left.
constexpr double kMenuShare = 0.05;
// Menus and titles end at 0.95. The information files are reported at that point, the image at
// 0.97 and the end at 1.0.
constexpr double kTitleShare = 0.90;  // encoding and multiplexing of all titles
// The other 0.15 of a title's span is multiplexing. A film read in place reports no encoding and
// enters its span at 0.85.
constexpr double kEncodeOfTitle = 0.85;

// Folds a-z by hand, so the locale has no say and vts_01_0.ifo passes. The digits are checked for
// being digits and not for their range: VTS_00_9.IFO passes too.
bool IsDiscFileName(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (upper == "VIDEO_TS.IFO" || upper == "VIDEO_TS.BUP" || upper == "VIDEO_TS.VOB") return true;
  // VTS_nn_m.IFO/BUP/VOB
  if (upper.size() != 12 || upper.compare(0, 4, "VTS_") != 0 || upper[6] != '_' || upper[8] != '.') return false;
  // The casts matter because isdigit is undefined for a negative char, and a host name may hold
  // bytes above 0x7F.
  if (!isdigit(static_cast<unsigned char>(upper[4])) || !isdigit(static_cast<unsigned char>(upper[5])) ||
      !isdigit(static_cast<unsigned char>(upper[7])))
    return false;
  const std::string ext = upper.substr(9);
  return ext == "IFO" || ext == "BUP" || ext == "VOB";
}

// Keeps a lone "/", so the root does not turn into an empty path.
std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The result keeps its closing slash: "/a/b/" gives "/a/". A name without a slash gives "",
// because npos + 1 wraps to 0, and what is appended to it is then relative to the current folder.
std::string ParentOf(const std::string& path) {
  const std::string bare = WithoutSlash(path);
  const std::size_t slash = bare.rfind('/');
  return slash == 0 ? std::string("/") : bare.substr(0, slash + 1);
}

// The same wrap of npos + 1 to 0 returns a name without a slash whole.
std::string LastNameOf(const std::string& path) {
  const std::string bare = WithoutSlash(path);
  return bare.substr(bare.rfind('/') + 1);
}

// Prefers the recorded failure of the host call and falls back to a general text. Callers that
// clean up after a failure take the reason first, so the cleanup cannot change what is reported.
std::string FailureReason(const std::string& fallbackPath) {
  const std::optional<HostFailure> failure = TakeHostFailure();
  if (failure) return failure->path + ": " + failure->reason;
  return fallbackPath + ": cannot be written";
}

// The typed codes a player cannot follow (the check's findings of them).
bool IsTypedCodePlayersRefuse(FindingKind kind) {
  return kind == FindingKind::TypedJumpMissing || kind == FindingKind::TypedJumpWrongDomain;
}

// A megabit is 1000000 bits here: 2000000 gives "2.00 Mbit/s".
std::string RateText(int64_t bitsPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f Mbit/s", static_cast<double>(bitsPerSecond) / 1e6);
  return text;
}

// One object serves one run. The project, films, host and request are held by reference and must
// outlive it.
class FinishedBuild {
 public:
  // The clock starts here, so the elapsed time in the reports includes the checks and the probing
  // before the first stage.
  FinishedBuild(Project& project, const FilmList& films, const HostContext& host, const FinishedBuildRequest& request)
      : project_(project),
        films_(films),
        host_(host),
        request_(request),
        start_(Clock::now()),
        reencodeAll_(request.reencode) {}

  // Cleans up on each way out of Run(), success included, when root_ may hold the disc that was
  // replaced. Both names stay empty until MakeWorkFolders, so a run refused earlier removes
  // nothing.
  ~FinishedBuild() {
    if (!root_.empty()) RemoveHostTree(root_);
    if (!work_.empty()) RemoveHostTree(work_);
  }

  FinishedBuildResult Run() {
    if (auto refused = CheckOutputFolder()) return *refused;
    if (auto refused = CheckTypedCodes()) return *refused;
    // Must be known before probing, which skips films past this count, and before TitleStart and
    // TitleSpan divide by it.
    titleSets_ = FinishedTitleSetCount(project_, films_);
    if (auto refused = ProbeFilms()) return *refused;
    if (auto failed = MakeWorkFolders()) return *failed;
    if (auto failed = BuildMenus()) return *failed;
    for (int v = 1; v <= titleSets_; ++v) {
      // Each title's rate is fitted to the room the titles before it left:
      // an encoder that came in above or below its average moves the rest.
      if (auto refused = ChooseVideoRate(v)) return *refused;
      if (auto failed = BuildTitle(v)) return *failed;
    }
    if (auto failed = WriteInformation()) return *failed;
    // Comes after the information files so that they are counted, and before the image so that no
    // time goes into an image of a disc that is too large.
    if (auto refused = CheckDiscSize()) return *refused;
    // The image is made from root_ while the new disc still lies in it. PutInPlace takes VIDEO_TS
    // away from there, so it has to come last.
    if (!request_.isoHostPath.empty())
      if (auto failed = WriteIso()) return *failed;
    if (auto failed = PutInPlace()) return *failed;
    Report("done", 0, 1.0);
    return {FinishedBuildEnd::Done, kFinishedDoneMessage, ""};
  }

 private:
  FinishedBuildResult Fail(const std::string& message, const std::string& reason) {
    return {FinishedBuildEnd::Failed, message, reason};
  }
  // A request without a callback counts as not cancelled.
  bool Cancelled() const { return request_.cancelled && request_.cancelled(); }
  FinishedBuildResult CancelledResult() { return {FinishedBuildEnd::Cancelled, kFinishedCancelledMessage, ""}; }

  void Note(const std::string& line) {
    if (request_.note) request_.note(line);
  }

  void Report(const std::string& stage, int titleSet, double fraction) {
    if (!request_.progress) return;
    FinishedProgress p;
    p.stage = stage;
    p.titleSet = titleSet;
    p.titleSets = titleSets_;
    p.fraction = std::clamp(fraction, 0.0, 1.0);
    p.elapsedSeconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // Extends the pace so far in a straight line: 60 s at a fraction of 0.25 leave 60 * 0.75 /
    // 0.25 = 180 s. The threshold rules out a division by zero and wild first estimates; until
    // then the value stays at -1.
    if (p.fraction > 0.02) p.remainingSeconds = p.elapsedSeconds * (1 - p.fraction) / p.fraction;
    request_.progress(p);
  }

  // An absent or empty folder passes. Other files are refused even with --yes, because the folder
  // is later replaced as a whole. A disc already there has an end of its own, so the caller can
  // tell it from a failure.
  std::optional<FinishedBuildResult> CheckOutputFolder() {
    if (request_.outputHostFolder.empty()) return std::nullopt;
    const OutputFolderState state = InspectOutputFolder(request_.outputHostFolder);
    if (!state.otherNames.empty()) {
      std::string names;
      for (const std::string& n : state.otherNames) names += (names.empty() ? "" : ", ") + n;
      return Fail(kOutputNotEmptyMessage, WithoutSlash(request_.outputHostFolder) + ": " + names);
    }
    if (state.holdsDisc && !request_.replaceDisc)
      return FinishedBuildResult{FinishedBuildEnd::DiscThere, kDiscThereMessage,
                                 WithoutSlash(request_.outputHostFolder) + ": replaced only with --yes"};
    return std::nullopt;
  }

  // Runs the project check against the title sets of the finished disc and gathers the matching
  // findings, one to a line, so that one refusal names them all.
  std::optional<FinishedBuildResult> CheckTypedCodes() {
    if (request_.keepTypedCodes) return std::nullopt;
    CheckOptions options;
    options.jpegModulePath = request_.jpegModulePath;
    // titleSets_ still has its initial value of 1 at this point of Run(), so the count is worked
    // out here.
    options.targets = FinishedDiscTargets(project_, films_, FinishedTitleSetCount(project_, films_));
    std::string lines;
    for (const CheckFinding& f : CheckProject(project_, host_, options))
      if (IsTypedCodePlayersRefuse(f.kind)) lines += (lines.empty() ? "" : "\n") + FindingLine(f);
    if (lines.empty()) return std::nullopt;
    return Fail(kTypedCodeMessage, lines + "\n(--keep-typed-codes keeps them)");
  }

  // A film that is a DVD program stream our own reader takes is read where
  // it lies (no helper runs for it); any other goes to the helper.
  std::optional<FinishedBuildResult> ProbeFilms() {
    for (const auto& [vts, film] : films_.byTitleSet) {
      // The count covers the highest film, so only its cap at kMaxFilmTitleSets can leave a film
      // out.
      if (vts > titleSets_) continue;
      std::string refused;
      if (!reencodeAll_) {
        InPlaceRequest read;
        read.filmHostPath = film.hostPath;
        read.chapterTicks = film.chapterTicks;
        // An aspect other than these two leaves the request's default in place.
        if (film.aspect == FilmAspect::Standard4x3) read.aspect = film::DisplayAspect::Standard4x3;
        if (film.aspect == FilmAspect::Wide16x9) read.aspect = film::DisplayAspect::Wide16x9;
        read.cancelled = [&] { return Cancelled(); };
        std::optional<InPlaceTitle> title = ReadInPlaceTitle(read, refused);
        // Asked before the result is looked at, so that a read cut short is not taken for a film
        // that needs the helper.
        if (Cancelled()) return CancelledResult();
        if (title) {
          const int64_t duration = title->streams.durationTicks;
          // A mark at 0 passes whatever the length. A later one must lie before the film's end;
          // one exactly at the end is refused.
          for (int64_t t : film.chapterTicks)
            if (t > 0 && t >= duration)
              return Fail(kChapterPastFilmMessage,
                          film.hostPath + ": mark " + FilmTimeText(t) + ", the film ends at " + FilmTimeText(duration));
          probes_[vts] = ProbeOfInPlace(film.hostPath, title->streams);
          // The move empties title, so it follows the probe made from its streams.
          inPlace_[vts] = std::move(*title);
          continue;
        }
      }
      const film::ProbeResult probed = film::ProbeFilm(film.hostPath);
      if (!probed.ok()) return Fail(probed.message, probed.reason.empty() ? film.hostPath : probed.reason);
      for (int64_t t : film.chapterTicks)
        if (t > 0 && t >= probed.probe.durationTicks)
          return Fail(kChapterPastFilmMessage, film.hostPath + ": mark " + FilmTimeText(t) + ", the film ends at " +
                                                   FilmTimeText(probed.probe.durationTicks));
      // Why a film that says it is DVD MPEG-2 is not read in place.
      if (probed.probe.dvdReady && !refused.empty())
        Note("title set " + std::to_string(vts) + ": the film is read by the film helper (" + refused + ")");
      probes_[vts] = probed.probe;
    }
    return std::nullopt;
  }

  // root_: beside the output folder (or the image), the disc in
  // root_/VIDEO_TS as the image holds it; the encoded streams in work_ beside it.
  std::optional<FinishedBuildResult> MakeWorkFolders() {
    // With both outputs asked for, the output folder decides the place. Working beside the target
    // normally keeps the final rename within one file system.
    const std::string beside =
        request_.outputHostFolder.empty() ? ParentOf(request_.isoHostPath) : ParentOf(request_.outputHostFolder);
    // No part of the output's name in it: genisoimage takes the first
    // "VIDEO_TS" of the path it is given for the disc's folder.
    root_ = beside + ".brambling-finishing-" + std::to_string(::getpid()) + "/";
    // A folder left under the same process id would mix its files into this disc, and
    // DiscBytesSoFar would count them.
    RemoveHostTree(root_);
    disc_ = root_ + "VIDEO_TS/";
    work_ = beside + ".brambling-work-" + std::to_string(::getpid()) + "/";
    RemoveHostTree(work_);
    // AUDIO_TS stays empty. It reaches the image, which is made from root_, but not the output
    // folder, which receives only the contents of VIDEO_TS.
    if (!MakeHostFolders(disc_) || !MakeHostFolders(work_) || !MakeHostFolders(root_ + "AUDIO_TS/")) {
      const std::string reason = FailureReason(root_);
      return Fail(kWorkFolderMessage, reason);
    }
    // The menu builder takes a DOS path, so a folder that no drive maps, or whose DOS name reaches
    // kPathSize, is refused before the menus start.
    discDos_ = host_.drives.ToDos(disc_).value_or("");
    if (discDos_.empty() || discDos_.size() >= kPathSize)
      return Fail(kWorkFolderMessage, disc_ + ": no DOS name for this folder");
    return std::nullopt;
  }

  // Fills menuLayout_ for WriteInformation. The menus come before the titles so that their bytes
  // already count as written when the first video rate is chosen.
  std::optional<FinishedBuildResult> BuildMenus() {
    Report("menus", 0, 0);
    FinishedMenuRequest menus;
    menus.discFolderDos = discDos_;
    menus.targets = FinishedDiscTargets(project_, films_, titleSets_);
    menus.jpegModulePath = request_.jpegModulePath;
    menus.pictureFolder = request_.pictureFolder;
    menus.pictureFound = request_.pictureFound;
    menus.cancelled = request_.cancelled;
    const FinishedMenuResult built = BuildFinishedMenus(project_, host_, menus, menuLayout_);
    if (built.cancelled) return CancelledResult();
    if (!built.ok) return Fail(built.message, built.reason);
    Report("menus", 0, kMenuShare);
    return std::nullopt;
  }

  // What the helper's probe would say of a film read in place, for the fit.
  static film::FilmProbe ProbeOfInPlace(const std::string& hostPath, const film::TitleStreams& title) {
    film::FilmProbe probe;
    probe.file = hostPath;
    probe.durationTicks = title.durationTicks;
    // This flag makes CopiesFilm count the film at its file size instead of giving it a video
    // rate.
    probe.dvdReady = true;
    probe.video.codec = "mpeg2video";
    probe.video.width = title.video.width;
    probe.video.height = title.video.height;
    // 30000/1001 is the NTSC rate of 29.97 frames a second.
    probe.video.frameRateNum = 30000;
    probe.video.frameRateDen = 1001;
    for (std::size_t a = 0; a < title.audio.size(); ++a) {
      const film::AudioStreamInfo& info = title.audio[a];
      film::FilmAudioProbe audio;
      audio.index = static_cast<int>(a + 1);
      // The names matter once reencodeAll_ is on: FinishedAudioRates can let "ac3" keep its bit
      // rate and gives another codec the rate of newly encoded audio.
      audio.codec = info.coding == film::AudioCoding::Ac3 ? "ac3" : "pcm_dvd";
      audio.channels = info.channels;
      audio.sampleRate = info.sampleRate;
      audio.bitRate = info.bitRate;
      probe.audio.push_back(audio);
    }
    return probe;
  }

  // A film that is DVD MPEG-2 already is copied as it stands and takes
  // about its own size on the disc; the others share what is left.
  bool CopiesFilm(int v) const {
    // A title set without a film has no probe and so counts as encoded.
    auto it = probes_.find(v);
    return !reencodeAll_ && it != probes_.end() && it->second.dvdReady;
  }

  // Sums the files directly in disc_; one whose size cannot be read counts as 0.
  uint64_t DiscBytesSoFar() const {
    uint64_t bytes = 0;
    for (const std::string& name : HostFolderNames(disc_)) bytes += HostFileSize(disc_ + name).value_or(0);
    return bytes;
  }

  // The average video rate of the titles from firstTitle on, in the room
  // the files written so far leave.
  std::optional<FinishedBuildResult> ChooseVideoRate(int firstTitle) {
    // Measured once, since nothing is written while the loop below tries its rates.
    const uint64_t written = DiscBytesSoFar();
    // Runs at most twice. The first pass lets DVD films be copied; if that overfills the disc or
    // leaves too low a rate for the others, reencodeAll_ goes on, CopiesFilm turns false,
    // copiedBytes stays 0 and the second pass ends the loop.
    for (;;) {
      std::vector<FittingTitle> titles;
      uint64_t copiedBytes = 0;
      for (int v = firstTitle; v <= titleSets_; ++v) {
        FittingTitle t;
        auto it = probes_.find(v);
        if (it == probes_.end()) {
          // A title set without a film takes room too: the project's plain length, with one audio
          // stream of 192 kbit/s.
          t.durationTicks = static_cast<int64_t>(PlainTitleOf(project_).seconds * kFilmTicksPerSecond);
          t.audioRates = {192000};
        } else if (CopiesFilm(v)) {
          // The file size already includes audio and packing, so a copied film adds no
          // FittingTitle. Entries of probes_ come from films_, which is why Find is used without a
          // check.
          copiedBytes += HostFileSize(films_.Find(v)->hostPath).value_or(0);
          continue;
        } else {
          t.durationTicks = it->second.durationTicks;
          std::vector<FilmAudioSummary> audio;
          for (const film::FilmAudioProbe& a : it->second.audio)
            audio.push_back({a.codec, a.channels, a.sampleRate, a.bitRate});
          t.audioRates = FinishedAudioRates(audio);
        }
        titles.push_back(t);
      }
      const uint64_t spent = written + kInformationReserveBytes + copiedBytes;
      videoRate_ = FittingVideoRate(titles, request_.sizeSectors, spent);
      // When all the remaining titles are copied there is nothing to fit, and FittingVideoRate
      // returns its highest rate whatever the room. The bytes therefore have to be compared as
      // well.
      const bool fits = spent <= request_.sizeSectors * kDiscSectorBytes && videoRate_ >= kLowestFittingVideoRate;
      if (fits || copiedBytes == 0) break;
      Note("the films that are DVD MPEG-2 already do not fit the disc as they stand; they are encoded");
      // Stays on for the rest of the run, so BuildTitle encodes this title and the later ones even
      // where inPlace_ holds them. Titles already written are not touched.
      reencodeAll_ = true;
    }
    // A later title can end here as well, when those before it came out larger than planned.
    if (videoRate_ < kLowestFittingVideoRate)
      return Fail(
          kDiscTooLargeMessage,
          std::string(firstTitle == 1 ? "the films" : "the title sets from " + std::to_string(firstTitle) + " on") +
              " need an average video rate of " + RateText(videoRate_) + " to fit " +
              (firstTitle == 1 ? "" : "what the title sets before them left of ") +
              std::to_string(request_.sizeSectors) + " sectors; at least " + RateText(kLowestFittingVideoRate) +
              " is needed");
    return std::nullopt;
  }

  // With three title sets, the second starts at 0.05 + 0.90 * 1 / 3 = 0.35 and spans 0.30.
  double TitleStart(int v) const { return kMenuShare + kTitleShare * (v - 1) / titleSets_; }
  double TitleSpan() const { return kTitleShare / titleSets_; }

  // Takes the streams from the film where it lies or from the encoder, packs them into VOBs in
  // disc_ and appends one layout to titles_. It relies on ChooseVideoRate having set videoRate_
  // for this title.
  std::optional<FinishedBuildResult> BuildTitle(int v) {
    if (Cancelled()) return CancelledResult();
    film::EncodeRequest encode;
    char folder[16];
    std::snprintf(folder, sizeof folder, "vts_%02d", v);
    encode.outFolder = work_ + folder;
    encode.videoBitRate = videoRate_;
    encode.jobs = request_.jobs;
    // A film that stops the encoder without an error still ends: five
    // minutes and ten seconds of work for every second of film.
    const auto probe = probes_.find(v);
    // A film of 5400 s gets 300 + 54000 = 54300 s. A title set without a film counts with its
    // plain length.
    encode.budgetSeconds =
        300 + 10.0 * (probe == probes_.end() ? PlainTitleOf(project_).seconds
                                             : static_cast<double>(probe->second.durationTicks) / kFilmTicksPerSecond);
    const Film* film = films_.Find(v);
    if (film) {
      encode.filmHostPath = film->hostPath;
      encode.chapterTicks = film->chapterTicks;
      if (film->aspect == FilmAspect::Standard4x3) encode.aspect = film::DisplayAspect::Standard4x3;
      if (film->aspect == FilmAspect::Wide16x9) encode.aspect = film::DisplayAspect::Wide16x9;
    } else {
      const PlainTitle plain = PlainTitleOf(project_);
      encode.colourRgb = plain.rgb;
      encode.colourSeconds = plain.seconds;
      encode.aspect =
          project_.mainFeatureAspect == Aspect16x9 ? film::DisplayAspect::Wide16x9 : film::DisplayAspect::Standard4x3;
    }
    // Held for this title alone: the fallback below can turn it on without forcing the other films
    // to be encoded.
    encode.reencode = reencodeAll_;
    const auto inPlace = inPlace_.find(v);
    FinishedTitleLayout layout;
    // A second pass follows only when the multiplexer refuses streams marked as remultiplexed. It
    // sets reencode, which rules out reading in place and asks the encoder for new streams.
    for (;;) {
      film::TitleStreams title;
      const std::string titleSet = "title set " + std::to_string(v) + ": ";
      const bool readInPlace = inPlace != inPlace_.end() && !encode.reencode;
      if (readInPlace) {
        // Copied and not moved, since the entry is still used for HandOver below.
        title = inPlace->second.streams;
      } else {
        Report("encoding", v, TitleStart(v));
        film::EncodeResult encoded = film::EncodeTitle(
            encode,
            [&](int64_t done, int64_t total) {
              // The product is worked out from the left in double, so done / total never becomes
              // an integer division. A total of 0 reports nothing.
              if (total > 0) Report("encoding", v, TitleStart(v) + TitleSpan() * kEncodeOfTitle * done / total);
            },
            [&] { return Cancelled(); });
        // Cancellation is asked for again because it may come just as the encoder ends, or show up
        // as a failed encode, and must not be reported as an error.
        if (encoded.end == film::HelperEnd::Cancelled || Cancelled()) return CancelledResult();
        if (!encoded.ok())
          return Fail(encoded.message.empty() ? std::string(kFilmUnusableMessage) : encoded.message,
                      encoded.reason.empty() ? (film ? film->hostPath : encode.outFolder) : encoded.reason);
        if (!encoded.title.notRemultiplexedBecause.empty())
          Note(titleSet + "encoded: not DVD MPEG-2 as it says (" + encoded.title.notRemultiplexedBecause + ")");
        title = std::move(encoded.title);
      }
      if (title.remultiplexed) Note(titleSet + "the film's DVD MPEG-2 is multiplexed as it stands (no encoding)");

      Report("multiplexing", v, TitleStart(v) + TitleSpan() * kEncodeOfTitle);
      FinishedMuxHooks hooks;
      hooks.progress = [&](int done, int total) {
        if (total > 0)
          Report("multiplexing", v,
                 TitleStart(v) + TitleSpan() * (kEncodeOfTitle + (1 - kEncodeOfTitle) * done / total));
      };
      hooks.cancelled = [&] { return Cancelled(); };
      if (readInPlace) inPlace->second.HandOver(hooks);
      std::string error;
      const FinishedMuxStatus muxed = WriteFinishedTitleVobs(title, disc_, v, layout, hooks, error);
      if (muxed == FinishedMuxStatus::Cancelled) return CancelledResult();
      if (muxed == FinishedMuxStatus::Done) break;
      // Streams that were already encoded have no other form to fall back on, so this failure is
      // final.
      if (!title.remultiplexed) return Fail(kDiscWriteMessage, error);
      // The film's own stream does not fit the system target decoder model
      // (or our multiplexer's rules): encoded, it will.
      Note(titleSet + "the film's own MPEG-2 cannot be multiplexed as it stands (" + error + "); encoding it instead");
      // The refused streams have to go before the next pass encodes into the same folder.
      RemoveHostTree(encode.outFolder);
      encode.reencode = true;
    }
    // The pieces of a film read in place are not needed past its VOBs.
    layout.streams.video.inPlace.reset();
    for (film::AudioStreamInfo& audio : layout.streams.audio) audio.inPlace.reset();
    // Ends the use of the iterator, so it must stay behind the loop.
    if (inPlace != inPlace_.end()) inPlace_.erase(inPlace);
    titles_.push_back(std::move(layout));
    RemoveHostTree(encode.outFolder);  // the streams are in the VOBs now
    return std::nullopt;
  }

  std::optional<FinishedBuildResult> WriteInformation() {
    if (Cancelled()) return CancelledResult();
    Report("information files", 0, kMenuShare + kTitleShare);
    FinishedDiscSettings settings;
    // Asked of the menu side instead of being fixed here, so that the information files agree with
    // what the menus carry.
    settings.menuSilentAc3 = FinishedMenusCarrySilentAudio();
    std::string failedName;
    const int code = WriteFinishedInformation(project_, menuLayout_, titles_, settings, disc_, failedName);
    if (code != kFinishedInformationWritten)
      return Fail(FinishedInformationFailureText(code, failedName), FailureReason(failedName));
    return std::nullopt;
  }

  // The films' encoders hold their averages only roughly: a disc fitted to
  // the brim may still come out larger than the disc it is for.
  std::optional<FinishedBuildResult> CheckDiscSize() const {
    // Rounds up: 2049 bytes count as 2 sectors.
    const uint64_t sectors = (DiscBytesSoFar() + kDiscSectorBytes - 1) / kDiscSectorBytes;
    if (sectors <= request_.sizeSectors) return std::nullopt;
    return FinishedBuildResult{
        FinishedBuildEnd::Failed, kDiscTooLargeMessage,
        "the disc came to " + std::to_string(sectors) + " sectors; it holds " + std::to_string(request_.sizeSectors)};
  }

  std::optional<FinishedBuildResult> WriteIso() {
    if (Cancelled()) return CancelledResult();
    Report("ISO image", 0, 0.97);
    const std::string iso = AbsoluteNormalHostPath(request_.isoHostPath);
    // The image takes its final name only after genisoimage has ended well, so an earlier image of
    // that name stays until then.
    const std::string partial = iso + ".part";
    ChildRun run;
    run.program = request_.genisoimage;
    // With -dvd-video, genisoimage wants the folder that holds VIDEO_TS, hence root_ and not
    // disc_.
    run.arguments = {"-dvd-video", "-quiet",           "-V", DiscVolumeName(request_.projectHostPath), "-o",
                     partial,      WithoutSlash(root_)};
    run.shouldStop = [&] { return Cancelled(); };
    const ChildEnd end = RunChild(run);
    // Looked at before the exit state, or a child stopped on purpose would be reported as a
    // failure of genisoimage.
    if (end.stopped || Cancelled()) {
      DeleteHostFile(partial);
      return CancelledResult();
    }
    // Nothing ran, so there is no partial image to delete.
    if (!end.started) return Fail(kIsoMessage, request_.genisoimage + ": " + end.startError);
    if (!end.exited || end.exitCode != 0) {
      DeleteHostFile(partial);
      std::string lines;
      for (const std::string& l : end.errorLines) lines += (lines.empty() ? "" : " ") + l;
      return Fail(kIsoMessage, request_.genisoimage + ": " + (lines.empty() ? "failed" : lines));
    }
    if (!RenameHostPath(partial, iso)) {
      const std::string reason = FailureReason(iso);
      DeleteHostFile(partial);
      return Fail(kIsoMessage, reason);
    }
    return std::nullopt;
  }

  // The whole disc takes the output folder's place: swapped with the old
  // one in one step where the file system can (else the old one is moved
  // aside first), the old one removed with the temporary folder.
  std::optional<FinishedBuildResult> PutInPlace() {
    // With an image only, the disc folder has nowhere to go and is removed with root_.
    if (request_.outputHostFolder.empty()) return std::nullopt;
    // A cancel counts for the last time here; the renames that follow are not interrupted.
    if (Cancelled()) return CancelledResult();
    const std::string out = WithoutSlash(request_.outputHostFolder);
    const std::string disc = WithoutSlash(disc_);
    if (!HostPathExists(out)) {
      if (!RenameHostPath(disc, out)) return Fail(kDiscWriteMessage, FailureReason(out));
      return std::nullopt;
    }
    if (ExchangeHostPaths(disc, out)) return std::nullopt;
    const std::string old = root_ + "old";
    if (!RenameHostPath(out, old)) return Fail(kDiscWriteMessage, FailureReason(out));
    if (!RenameHostPath(disc, out)) {
      const std::string reason = FailureReason(out);
      RenameHostPath(old, out);
      return Fail(kDiscWriteMessage, reason);
    }
    return std::nullopt;
  }

  Project& project_;
  const FilmList& films_;
  const HostContext& host_;
  const FinishedBuildRequest& request_;
  Clock::time_point start_;
  int titleSets_ = 1;
  // Keyed by title set, like inPlace_. After ProbeFilms, a missing entry means a title set without
  // a film.
  std::map<int, film::FilmProbe> probes_;
  std::map<int, InPlaceTitle> inPlace_;  // the films read where they lie
  // The host folder names end in "/", so file names are appended directly.
  std::string root_;
  std::string disc_;
  std::string discDos_;
  std::string work_;
  MenuLayout menuLayout_;
  // In bits per second, for the title about to be built; chosen anew before each one.
  int64_t videoRate_ = 0;
  bool reencodeAll_ = false;  // --reencode, or the DVD films do not fit as they stand
  // Run() builds the title sets in ascending order, so entry v - 1 belongs to title set v.
  std::vector<FinishedTitleLayout> titles_;
};

}  // namespace

std::optional<uint64_t> DiscSizeSectors(const std::string& text) {
  if (text == "4.7G" || text == "4.7g") return kSingleLayerSectors;
  // At most 18 digits keep the value below 10^18, so the sum in the loop cannot overflow uint64_t.
  if (text.empty() || text.size() > 18) return std::nullopt;
  uint64_t bytes = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    bytes = bytes * 10 + static_cast<uint64_t>(c - '0');
  }
  if (bytes < kDiscSectorBytes) return std::nullopt;
  // Rounds down, since a part of a sector cannot be used: 4100 bytes give 2 sectors.
  return bytes / kDiscSectorBytes;
}

// The length is clamped before it is halved: 78408 gives 39204 s, while 0, 1 and negative values
// come out as one second. Masking keeps a colour value from spilling into its neighbour.
PlainTitle PlainTitleOf(const Project& project) {
  PlainTitle plain;
  const MainFeatureSource source = UnpackMainFeatureSource(project.mainFeatureSource);
  if (!source.usePictures)
    plain.rgb = static_cast<uint32_t>(source.red & 0xFF) << 16 | static_cast<uint32_t>(source.green & 0xFF) << 8 |
                static_cast<uint32_t>(source.blue & 0xFF);
  // mainFeatureLength counts half seconds.
  plain.seconds = std::max(1.0, std::clamp<int32_t>(project.mainFeatureLength, 0, 78408) / 2.0);
  return plain;
}

// Works byte by byte, so a multibyte character becomes several underscores. "/p/My film.v2.abc"
// gives "MY_FILM_V2": only the last extension goes.
std::string DiscVolumeName(const std::string& projectHostPath) {
  std::string name = LastNameOf(projectHostPath);
  // A dot at the very start does not begin an extension, so ".abc" gives "_ABC" and not an empty
  // name.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  std::string volume;
  for (char c : name) {
    if (volume.size() == 32) break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    volume += (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  }
  return volume.empty() ? "DVD" : volume;
}

// vtsIndex counts from 0 and title sets from 1, so a page with index 2 asks for three title sets.
// Gaps below the highest count too and become plain titles.
int FinishedTitleSetCount(const Project& project, const FilmList& films) {
  int highest = 1;
  // A page count out of range is pulled in before it bounds the loop over the pages.
  const int pages = std::clamp<int>(project.pageCount, 0, kMaxPages);
  for (int p = 0; p < pages; ++p)
    if (project.pages[p].domain == TitleSet)
      highest = std::max(highest, std::clamp<int>(project.pages[p].vtsIndex, 0, kDomainCount - 2) + 1);
  if (!films.empty()) highest = std::max(highest, films.byTitleSet.rbegin()->first);
  return std::min(highest, kMaxFilmTitleSets);
}

std::vector<int64_t> FinishedAudioRates(const std::vector<FilmAudioSummary>& audio) {
  std::vector<int64_t> rates;
  for (const FilmAudioSummary& a : audio) {
    // DVD-Video allows at most eight audio streams in a title.
    if (rates.size() == 8) break;
    const bool passes =
        a.codec == "ac3" && a.sampleRate == 48000 && a.bitRate > 0 && a.bitRate <= 448000 && a.channels <= 6;
    // AC-3 at 640000 with six channels is above the limit and counts as 448000; a stereo stream of
    // unknown rate (0) counts as 192000.
    rates.push_back(passes ? a.bitRate : a.channels > 2 ? 448000 : 192000);
  }
  if (rates.empty()) rates.push_back(192000);
  return rates;
}

// For 2295104 sectors with 4194304 bytes spent and one title of 7200 s with 192000 bit/s audio:
// 4696178688 bytes * 8 / 1.05 less 1382400000 audio bits leave about 34398009051 bits, which over
// 7200 s is 4777501 bit/s.
int64_t FittingVideoRate(const std::vector<FittingTitle>& titles, uint64_t sizeSectors, uint64_t spentBytes) {
  // Worked out in double so that more bytes spent than the disc holds give a negative room instead
  // of wrapping round.
  const double capacity = static_cast<double>(sizeSectors) * kDiscSectorBytes - static_cast<double>(spentBytes);
  double seconds = 0;
  double audioBits = 0;
  for (const FittingTitle& t : titles) {
    const double s = static_cast<double>(t.durationTicks) / kFilmTicksPerSecond;
    seconds += s;
    for (int64_t r : t.audioRates) audioBits += static_cast<double>(r) * s;
  }
  // Nothing is left to encode, so no division is possible; the caller has to compare the spent
  // bytes with the disc itself.
  if (seconds <= 0) return kHighestAverageVideoRate;
  const double videoBits = capacity * 8 / kPackOverhead - audioBits;
  // A rate of 0 lies below kLowestFittingVideoRate, which ChooseVideoRate turns into a refusal.
  if (videoBits <= 0) return 0;
  return std::min<int64_t>(kHighestAverageVideoRate, static_cast<int64_t>(videoBits / seconds));
}

OutputFolderState InspectOutputFolder(const std::string& hostFolder) {
  OutputFolderState state;
  const std::string folder = WithoutSlash(hostFolder);
  if (!HostPathExists(folder)) return state;
  state.exists = true;
  // A plain file in the folder's place is listed as a foreign name, so CheckOutputFolder refuses
  // it and it is not replaced.
  if (!HostFolderExists(folder)) {
    state.otherNames.push_back(LastNameOf(folder) + " (not a folder)");
    return state;
  }
  for (const std::string& name : HostFolderNames(folder)) {
    // A folder that merely bears the name of a disc file counts as foreign.
    if (IsDiscFileName(name) && HostFileExists(folder + "/" + name))
      state.holdsDisc = true;
    else
      state.otherNames.push_back(name);
  }
  std::sort(state.otherNames.begin(), state.otherNames.end());
  return state;
}

// The build object is destroyed on return, so its work folders have been cleaned up by the time
// the caller sees the result.
FinishedBuildResult BuildFinishedDisc(Project& project, const FilmList& films, const HostContext& host,
                                      const FinishedBuildRequest& request) {
  FinishedBuild build(project, films, host, request);
  return build.Run();
}

}  // namespace brambling

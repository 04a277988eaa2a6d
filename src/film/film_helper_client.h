// The film helper `brambling-film` seen from the main program: it is found by
// full path (beside the program, or in the installed lib/brambling folder),
// run as a child process, and its answers read back. The main program never
// loads a film library itself; everything that decodes or encodes a film
// happens in the helper, so a hostile film can at worst end the helper.
//
// Every call returns ok, or the helper's own message (line 1 of its stderr,
// e.g. "映像ファイルが開けません.") and the reason ("HOSTPATH: reason").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "film/title_streams.h"

namespace brambling::film {

inline constexpr const char* kFilmHelperFileName = "brambling-film";

// The helper's full paths in the order they are tried (beside the program,
// ../lib/brambling of the program's folder, the configured library folder).
std::vector<std::string> FilmHelperCandidates();
// The first candidate that is an executable file; nullopt when none is.
std::optional<std::string> FindFilmHelper();

struct FilmVideoProbe {
  std::string codec;  // libavcodec's name: "h264", "mpeg2video", ...
  int width = 0;
  int height = 0;
  int frameRateNum = 0;  // the stream's frame rate, e.g. 30000/1001
  int frameRateDen = 1;
  bool interlaced = false;
  bool topFieldFirst = false;
  int displayAspectNum = 0;  // e.g. 16/9, 4/3
  int displayAspectDen = 1;
};

struct FilmAudioProbe {
  int index = 0;  // the stream's index in the container
  std::string codec;
  int channels = 0;
  int sampleRate = 0;
  int64_t bitRate = 0;   // 0 when the container does not say
  std::string language;  // ISO 639-2 as tagged ("eng", "jpn"), "" when untagged
};

struct FilmProbe {
  std::string file;  // host path as given
  int64_t durationTicks = 0;
  FilmVideoProbe video;
  std::vector<FilmAudioProbe> audio;
  // MPEG-2 720 x 480 at 29.97 MP@ML with AC-3/LPCM 48 kHz audio: could be
  // remultiplexed without encoding (reported only).
  bool dvdReady = false;
};

// How a helper run ended when it did not succeed.
enum class HelperEnd {
  Done,       // exit 0
  Failed,     // exit 1 with a message (bad film, cannot write, ...)
  Cancelled,  // the cancel check said so; the helper was stopped
  TimedOut,   // the run exceeded its time budget; the helper was stopped
  NotFound,   // no helper executable
  Crashed,    // any other ending (signal, unexpected exit status, bad answer)
};

struct HelperOutcome {
  HelperEnd end = HelperEnd::Done;
  std::string message;  // the helper's line 1, or the client's own words
  std::string reason;   // "HOSTPATH: reason"
  bool ok() const { return end == HelperEnd::Done; }
};

struct ProbeResult : HelperOutcome {
  FilmProbe probe;
};

// Called from the calling thread while the helper runs: done and total in
// frames of the title.
using ProgressCallback = std::function<void(int64_t done, int64_t total)>;
// Polled at least ten times a second; true stops the helper (within a
// second) and removes what it wrote.
using CancelCheck = std::function<bool()>;

struct EncodeRequest {
  std::string filmHostPath;             // empty for a plain-colour title
  std::string outFolder;                // host path; created by the helper
  std::optional<DisplayAspect> aspect;  // nullopt: from the film's display aspect
  std::vector<int64_t> chapterTicks;    // source-time 90 kHz ticks; 0 is implied
  int64_t videoBitRate = 0;             // average; 0 for the helper's default
  int64_t maxBitRate = 0;               // peak; 0 for the helper's default
  // A plain-colour title (filmHostPath empty): the colour and its length.
  uint32_t colourRgb = 0x000000;
  double colourSeconds = 0;
  // The whole run's time budget in seconds (0: none); past it the helper is
  // stopped and the result is TimedOut.
  double budgetSeconds = 0;
  // Encode even a film that already is DVD MPEG-2 (else its pictures are
  // copied as they stand).
  bool reencode = false;
  // The helper's worker threads (0: the processors it may use); the title
  // is the same bytes with any number.
  int jobs = 0;
};

struct EncodeResult : HelperOutcome {
  TitleStreams title;  // title.json as read back; stream files are full paths
};

// budgetSeconds bounds the whole run (0: none). helperPath: the helper's
// full path; empty for FindFilmHelper()'s.
ProbeResult ProbeFilm(const std::string& hostPath, double budgetSeconds = 60, const std::string& helperPath = {});
EncodeResult EncodeTitle(const EncodeRequest& request, const ProgressCallback& progress = {},
                         const CancelCheck& cancel = {}, const std::string& helperPath = {});
HelperOutcome MakeThumbnail(const std::string& hostPath, int64_t atTicks, const std::string& outJpegPath, int width = 0,
                            double budgetSeconds = 60, const std::string& helperPath = {});

// The helper's command line for a request (as passed, without the program).
std::vector<std::string> EncodeArguments(const EncodeRequest& request);
// The probe's JSON answer read into a FilmProbe; false with error set when
// it is not one.
bool ReadProbeAnswer(const std::string& jsonText, FilmProbe& probe, std::string& error);

}  // namespace brambling::film

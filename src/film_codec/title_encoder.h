// One title of the finished disc encoded from a film (or a plain colour):
// DIR/video.m2v (MPEG-2, 720 x 480 at 29.97, closed GOPs of at most 15
// pictures, one beginning at every chapter mark, a sequence header at every
// GOP), DIR/audio_N.ac3 (AC-3 at 48 kHz, starting with the first picture to
// within one frame and ending with the last) and DIR/title.json.
//
// The film is decoded once (its decoder and the scaler on `jobs` threads),
// its pictures encoded in segments on `jobs` workers (segment_encoder.h:
// the same bytes with any number) and its audio on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "film/title_streams.h"

namespace brambling::film_codec {

struct TitleRequest {
  std::string filmPath;   // empty for a plain-colour title
  std::string outFolder;  // exists
  std::optional<film::DisplayAspect> aspect;
  std::vector<int64_t> chapterTicks;  // source ticks from the first picture
  int64_t videoBitRate = 0;           // 0: the default average
  int64_t maxBitRate = 0;             // 0: what the mux rate leaves
  double budgetSeconds = 0;           // 0: none
  bool reencode = false;              // encode even a film that is DVD MPEG-2 already
  uint32_t colourRgb = 0;
  double colourSeconds = 0;
  int jobs = 0;  // 0: DefaultFilmJobs()
};

// done and total in pictures; total is the estimate from the film's length.
using ProgressSink = std::function<void(int64_t done, int64_t total)>;

// A film that already is DVD MPEG-2 is remultiplexed (remux.h) unless
// reencode asks otherwise, or it turns out not to be what it says.
// Throws FilmFailure or StopRequested; on success title.json is written and
// returned.
film::TitleStreams EncodeTitle(const TitleRequest& request, const ProgressSink& progress);

// Writes FOLDER/title.json; throws FilmFailure (kCannotWriteOutput).
void WriteManifest(const std::string& folder, const film::TitleStreams& title);

}  // namespace brambling::film_codec

// The MPEG-2 encoder with the disc's rules (720 x 480 at 29.97, closed
// GOPs, VBV 224 KiB, the peak rate given), and which pictures open a GOP.
// A title's pictures go through SegmentedVideoEncoder (segment_encoder.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "film_codec/av_handles.h"
#include "film_codec/title_plan.h"

namespace brambling::film_codec {

// How a title's MPEG-2 encoder is opened: the disc's rules and the title's
// rates, and where a piece of the title begins.
struct Mpeg2Settings {
  film::DisplayAspect aspect = film::DisplayAspect::Standard4x3;
  bool interlaced = false;
  bool topFieldFirst = true;
  int64_t averageRate = kDefaultVideoBitRate;
  int64_t peakRate = kMaxVideoBitRate;
  bool film = false;  // progressive 23.976, shown by 3:2 pulldown (never with interlaced)
  int threads = 1;    // more would make the bytes depend on them
  // The VBV fullness the rate control starts from (0: the library's own,
  // three quarters of the buffer).
  int64_t initialVbvBits = 0;
  // The non-linear quantiser scale (up to 88 instead of 62): coarser
  // pictures for what the linear one cannot fit in the buffer.
  bool nonLinearQuantiser = false;
};
CodecHandle OpenMpeg2Encoder(const Mpeg2Settings& settings);

// Which pictures open a GOP: every chapter mark, and every 15th picture
// counted from the mark before it. Decided by the picture's index alone, so
// that the segments of a title, encoded apart, give the same GOPs.
class GopCadence {
 public:
  explicit GopCadence(std::vector<int64_t> chapterFrames, int gopFrames = kGopFrames)
      : marks_(std::move(chapterFrames)), gopFrames_(gopFrames) {}
  bool OpensGop(int64_t index);

 private:
  std::vector<int64_t> marks_;
  int gopFrames_;
  int64_t gopStart_ = 0;
};

}  // namespace brambling::film_codec

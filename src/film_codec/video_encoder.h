// The MPEG-2 encoder with the disc's rules (720 x 480 at 29.97, closed
// GOPs, VBV 224 KiB, the peak rate given), and which pictures open a GOP.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "film_codec/av_handles.h"
#include "film_codec/elementary_files.h"
#include "film_codec/pulldown.h"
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
  int threads = 2;
  // The index of the encoder's first picture in the title (the GOP time
  // codes count from it) and the VBV fullness its rate control starts
  // from (0: the library's own, three quarters of the buffer).
  int64_t firstPicture = 0;
  int64_t initialVbvBits = 0;
  // The non-linear quantiser scale (up to 88 instead of 62): coarser
  // pictures for what the linear one cannot fit in the buffer.
  bool nonLinearQuantiser = false;
};
CodecHandle OpenMpeg2Encoder(const Mpeg2Settings& settings);

class VideoEncoder {
 public:
  VideoEncoder(const std::string& path, film::DisplayAspect aspect, bool interlaced, bool topFieldFirst,
               int64_t averageRate, int64_t peakRate, bool film = false);
  // frame: 720 x 480 yuv420p; intra forces an I picture (a GOP begins).
  void Encode(AVFrame* frame, int64_t index, bool intra);
  void Finish();
  const VideoEsFile& file() const { return file_; }
  // A film (23.976 coded, shown by 3:2 pulldown): its pictures and fields.
  bool film() const { return film_; }
  const PulldownFacts& pulldown() const { return pulldown_.facts(); }

 private:
  void Drain();

  VideoEsFile file_;
  CodecHandle context_;
  PacketHandle packet_;
  bool interlaced_;
  bool topFieldFirst_;
  bool film_;
  FilmPulldown pulldown_;
};

// Which pictures open a GOP: every chapter mark, and every 15th picture
// counted from the mark before it. Decided by the picture's index alone, so
// that pieces of a title could be encoded apart and give the same GOPs.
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

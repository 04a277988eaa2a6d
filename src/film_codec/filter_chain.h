// A libavfilter chain with one input and one output, described as text
// ("fps=30000/1001,scale=…"): frames pushed in, filtered frames pulled out.
#pragma once

#include <string>

#include "film_codec/av_handles.h"

namespace brambling::film_codec {

class FilterChain {
 public:
  // A video chain whose input takes frames like first (size, format, sample
  // aspect) with times in timeBase; threads for the filters that cut a
  // picture into slices (the pictures are the same with any number).
  static FilterChain ForVideo(const AVFrame& first, AVRational timeBase, AVRational frameRate,
                              const std::string& description, int threads = 1);
  // An audio chain whose input takes frames like first; outputs frames of
  // exactly frameSize samples (the last one padded short is left as is) when
  // frameSize > 0.
  static FilterChain ForAudio(const AVFrame& first, AVRational timeBase, const std::string& description,
                              int frameSize = 0);

  // Throws FilmFailure(kCannotConvertFilm, reasonPrefix + ": …") on errors.
  void Push(AVFrame* frame, const std::string& reasonPrefix);  // nullptr: the input has ended
  // The input has ended at endPts (the end of the last frame, in the input's
  // time base), so that a rate change keeps the last frame's time.
  void Close(int64_t endPts, const std::string& reasonPrefix);
  // True with a frame; false when none is ready yet or the chain has ended.
  bool Pull(AVFrame* frame, const std::string& reasonPrefix);
  bool ended() const { return ended_; }
  AVRational outputTimeBase() const;

 private:
  FilterChain() = default;
  void Link(const std::string& description, const std::string& reasonPrefix);

  GraphHandle graph_;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  bool ended_ = false;
};

}  // namespace brambling::film_codec

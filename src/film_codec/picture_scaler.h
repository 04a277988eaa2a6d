// The filters that work on each picture alone (scaling, colour, the box,
// the sample aspect), and the colour change after them, run frame-parallel: each thread has a filter chain of
// its own, the pictures are handed out in turn and come back in order. As
// every chain is made alike and keeps nothing from one picture to the
// next, a picture is the same whichever thread scaled it (the scaler's own
// slice threads are not: their pictures differ with the number of threads).
//
// At most 2 x threads pictures wait at the source's size.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "film_codec/av_handles.h"
#include "film_codec/colour_matrix.h"

namespace brambling {
class WorkerPool;
}

namespace brambling::film_codec {

class PictureScaler {
 public:
  // description: the chain's text; pictures come with times in timeBase at
  // frameRate; conversion: the colour change after the chain, if any.
  PictureScaler(std::string description, AVRational timeBase, AVRational frameRate, int threads,
                std::string reasonPrefix, std::optional<ColourMatrixConversion> conversion = std::nullopt);
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // True while 2 x threads pictures wait (pulled or not): Pull first.
  bool full();
  // The picture's reference is taken; throws a chain's failure.
  void Push(AVFrame* frame);
  // The next picture in order into frame: true with it; false when none is
  // pushed, or (wait false) when it is not scaled yet.
  bool Pull(AVFrame* frame, bool wait);

 private:
  struct Job {
    FrameHandle in;
    FrameHandle out;
    bool done = false;
  };
  void Work();
  void RethrowFailure();

  std::string description_;
  AVRational timeBase_;
  AVRational frameRate_;
  std::string reasonPrefix_;
  std::optional<ColourMatrixConversion> conversion_;
  size_t limit_;
  // The first picture's size, format and sample aspect, without its
  // samples: every thread's chain is made for it, so that all are alike.
  FrameHandle shape_;

  std::mutex mutex_;
  std::condition_variable work_;              // a picture to scale, or stop
  std::condition_variable done_;              // the oldest picture is scaled, or a failure
  std::deque<std::shared_ptr<Job>> order_;    // pushed, not yet pulled
  std::deque<std::shared_ptr<Job>> untaken_;  // not yet given to a thread
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace brambling::film_codec

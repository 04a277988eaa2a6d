// A title's MPEG-2 video encoded in segments on worker threads: the film
// is decoded once, its pictures are cut into segments of whole GOPs, each
// segment is encoded by an encoder of its own (one thread, so its bytes do
// not depend on the threads), and the segments' pictures are joined in
// order into the one elementary stream (the GOP time codes and the film
// pulldown written there, as the stream is written). Each encoder first
// codes its segment's first pictures as a warm-up and drops them, so that
// its rate control does not start cold at the seam.
//
// Where a segment begins depends on the picture index and the GOP starts
// alone, never on the number of workers: 1 or 16 workers write the same
// bytes.
//
// The VBV buffer across a seam: every segment's rate control starts from
// the same fullness (kSeamVbvBits), and a segment is kept only when the VBV
// model at the peak rate (the one the encoder's rate control keeps) never
// runs dry within it when it starts at that fullness and is at least that
// full again when the next segment's first picture is taken out. As the
// buffer's fullness after a picture only grows with the fullness before
// it, every seam of the joined stream then starts at kSeamVbvBits or more
// and the whole stream keeps the buffer. A segment that does not is
// encoded again at a lower average rate (and then with the non-linear
// quantiser scale); one that still does not is an error, never a stream
// that breaks the buffer.
//
// Memory: pictures wait as 720 x 480 frames, at most kMaxWaitingPictures of
// them (a segment's pictures are kept until it is encoded, for a second
// encoding), about 166 MB however many workers run; the coded pictures of
// at most jobs + 4 segments wait to be joined.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "film_codec/av_handles.h"
#include "film_codec/elementary_files.h"
#include "film_codec/pulldown.h"
#include "film_codec/video_encoder.h"

namespace brambling {
class WorkerPool;
}

namespace brambling::film_codec {

// A segment opens at the first GOP start at least this many pictures after
// the start of the one before (three GOPs of 15, four of a film's 12).
inline constexpr int kSegmentPictures = 45;
inline constexpr int kMaxWaitingPictures = 320;
inline constexpr int64_t kSeamVbvBits = kVbvBufferBits / 2;
// At most this many workers, whatever is asked (each holds an encoder);
// the decoder and the scaler take at most kMaxFilmDecodeThreads.
inline constexpr int kMaxFilmJobs = 16;
inline constexpr int kMaxFilmDecodeThreads = 8;

// The processors this process may use, at most kMaxFilmJobs.
int DefaultFilmJobs();

// Which pictures open a segment, by the picture index and the GOP starts.
class SegmentCadence {
 public:
  bool OpensSegment(int64_t index, bool opensGop) {
    if (index == 0 || (opensGop && index - start_ >= kSegmentPictures)) {
      start_ = index;
      return true;
    }
    return false;
  }

 private:
  int64_t start_ = 0;
};

// The VBV buffer replayed over coded pictures in decoding order: each
// picture's bits are taken out at once, then the buffer fills at the peak
// rate for one picture's time, up to its size.
struct VbvReplay {
  bool kept = true;           // no picture found the buffer short
  int64_t shortPicture = -1;  // the first that did
  double endBits = 0;         // the fullness before the next picture
};
VbvReplay ReplayVbv(const std::vector<int64_t>& pictureBits, double startBits, double bufferBits,
                    double fillBitsPerPicture);

class SegmentedVideoEncoder {
 public:
  // settings: the title's (the segments' encoders take one thread each).
  SegmentedVideoEncoder(const std::string& path, const Mpeg2Settings& settings, int jobs);
  ~SegmentedVideoEncoder();
  SegmentedVideoEncoder(const SegmentedVideoEncoder&) = delete;
  SegmentedVideoEncoder& operator=(const SegmentedVideoEncoder&) = delete;

  // The next picture (720 x 480 yuv420p): its reference is taken, frame
  // left empty. Waits while kMaxWaitingPictures wait; throws a worker's
  // failure.
  void Encode(AVFrame* frame, bool opensGop);
  // Encodes what is left, joins it and closes the file.
  void Finish();

  int64_t picturesWritten() const;
  const VideoEsFile& file() const { return file_; }
  bool film() const { return settings_.film && !settings_.interlaced; }
  const PulldownFacts& pulldown() const { return pulldown_.facts(); }
  int64_t segments() const { return segmentCount_; }
  int64_t encodedAgain() const { return encodedAgain_; }

 private:
  struct Segment;
  void Work();
  bool EncodeSegment(Segment& segment);  // false: stopped
  bool EncodeOnce(Segment& segment, int64_t averageRate, bool nonLinearQuantiser, std::vector<PacketHandle>& packets);
  void JoinEncoded();
  void Fail(std::exception_ptr failure);
  void RethrowFailure();
  void WakeAll();  // with mutex_ held
  double FillBitsPerPicture() const;

  Mpeg2Settings settings_;
  int jobs_;
  VideoEsFile file_;
  FilmPulldown pulldown_;
  SegmentCadence cadence_;

  mutable std::mutex mutex_;
  std::condition_variable work_;                   // a segment to encode; or finishing, stop, a failure
  std::condition_variable room_;                   // fewer pictures or segments wait; or a failure
  std::deque<std::shared_ptr<Segment>> unjoined_;  // in order
  std::deque<Segment*> waiting_;                   // for a worker
  std::shared_ptr<Segment> filling_;
  int64_t nextPicture_ = 0;
  int64_t waitingPictures_ = 0;
  int64_t unencoded_ = 0;  // segments opened and not yet encoded
  int64_t segmentCount_ = 0;
  int64_t encodedAgain_ = 0;
  int64_t written_ = 0;
  bool finishing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;

  std::mutex joinMutex_;
  double joinedVbvBits_ = kSeamVbvBits;  // the joined stream's buffer
  int64_t timeCodedPictures_ = 0;

  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace brambling::film_codec

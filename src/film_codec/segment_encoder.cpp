#include "film_codec/segment_encoder.h"

#include <algorithm>
#include <cmath>

#include "film_codec/film_failure.h"
#include "film_codec/title_plan.h"
#include "platform/worker_pool.h"

namespace brambling::film_codec {

namespace {

// A segment that leaves the buffer short is encoded again at this share of
// the average rate, from the third encoding on with the non-linear
// quantiser scale too; at most this many times.
constexpr double kRetryRateShare = 0.8;
constexpr int kMaxEncodings = 4;
constexpr int kNonLinearFromEncoding = 2;
// A rate control that starts cold codes its first I picture far coarser
// than the rest (6 to 8 dB of luma PSNR): every segment's encoder first
// codes the segment's own first pictures once as a warm-up, whose coded
// pictures are dropped. Two pictures are enough (no seam picture
// then falls more than 1.5 dB below its neighbours; six cost 13 % more
// encoding on a segment of 45 pictures).
constexpr size_t kWarmUpPictures = 2;

std::vector<int64_t> PictureBits(const std::vector<PacketHandle>& packets) {
  std::vector<int64_t> bits;
  bits.reserve(packets.size());
  for (const PacketHandle& packet : packets) bits.push_back(int64_t{packet->size} * 8);
  return bits;
}

}  // namespace

int DefaultFilmJobs() { return std::min(WorkerThreadCount(), kMaxFilmJobs); }

VbvReplay ReplayVbv(const std::vector<int64_t>& pictureBits, double startBits, double bufferBits,
                    double fillBitsPerPicture) {
  VbvReplay replay;
  double fullness = startBits;
  for (size_t i = 0; i < pictureBits.size(); ++i) {
    fullness -= static_cast<double>(pictureBits[i]);
    if (fullness < 0 && replay.kept) {
      replay.kept = false;
      replay.shortPicture = static_cast<int64_t>(i);
    }
    fullness = std::min(bufferBits, fullness + fillBitsPerPicture);
  }
  replay.endBits = fullness;
  return replay;
}

struct SegmentedVideoEncoder::Segment {
  int64_t firstPicture = 0;
  std::vector<FrameHandle> frames;  // kept until the segment is encoded
  std::vector<bool> opensGop;
  bool complete = false;            // every picture is in frames
  std::condition_variable arrived;  // a picture came, or the last; or stop
  bool encoded = false;
  std::vector<PacketHandle> packets;  // the coded pictures, in decoding order
};

SegmentedVideoEncoder::SegmentedVideoEncoder(const std::string& path, const Mpeg2Settings& settings, int jobs)
    : settings_(settings), jobs_(std::clamp(jobs, 1, kMaxFilmJobs)), file_(path) {
  settings_.threads = 1;
  pool_ = std::make_unique<WorkerPool>(jobs_);
  for (int i = 0; i < jobs_; ++i) pool_->Submit([this] { Work(); });
}

SegmentedVideoEncoder::~SegmentedVideoEncoder() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    WakeAll();
  }
  pool_.reset();
}

void SegmentedVideoEncoder::Encode(AVFrame* frame, bool opensGop) {
  FrameHandle picture = NewFrame();
  av_frame_move_ref(picture.get(), frame);
  std::unique_lock lock(mutex_);
  const int64_t index = nextPicture_++;
  if (cadence_.OpensSegment(index, opensGop)) {
    if (filling_) filling_->complete = true;
    if (filling_) filling_->arrived.notify_one();
    // One segment may wait for a worker while every worker encodes; the
    // coded pictures of at most jobs + 4 segments wait to be joined.
    room_.wait(lock,
               [&] { return failure_ || (unencoded_ <= jobs_ && static_cast<int64_t>(unjoined_.size()) < jobs_ + 4); });
    RethrowFailure();
    filling_ = std::make_shared<Segment>();
    filling_->firstPicture = index;
    unjoined_.push_back(filling_);
    waiting_.push_back(filling_.get());
    ++unencoded_;
    ++segmentCount_;
    work_.notify_one();
  }
  // Every waiting picture belongs to a segment that a worker encodes or
  // will encode without more pictures, except the one being filled, which
  // is shorter than the limit: the wait always ends.
  room_.wait(lock, [&] { return failure_ || waitingPictures_ < kMaxWaitingPictures; });
  RethrowFailure();
  filling_->frames.push_back(std::move(picture));
  filling_->opensGop.push_back(opensGop || index == filling_->firstPicture);
  ++waitingPictures_;
  const std::shared_ptr<Segment> segment = filling_;
  lock.unlock();
  segment->arrived.notify_one();
}

void SegmentedVideoEncoder::Finish() {
  {
    const std::lock_guard lock(mutex_);
    if (filling_) filling_->complete = true;
    finishing_ = true;
    WakeAll();
  }
  pool_.reset();
  {
    const std::lock_guard lock(mutex_);
    RethrowFailure();
    if (!unjoined_.empty()) throw FilmFailure(kCannotConvertFilm, "mpeg2video: a segment was not joined");
  }
  std::string error;
  if (film() && !pulldown_.Finish(error)) throw FilmFailure(kCannotConvertFilm, "mpeg2video: " + error);
  file_.Close();
}

int64_t SegmentedVideoEncoder::picturesWritten() const {
  const std::lock_guard lock(mutex_);
  return written_;
}

void SegmentedVideoEncoder::WakeAll() {
  work_.notify_all();
  room_.notify_all();
  for (const std::shared_ptr<Segment>& segment : unjoined_) segment->arrived.notify_all();
}

void SegmentedVideoEncoder::RethrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void SegmentedVideoEncoder::Fail(std::exception_ptr failure) {
  {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    WakeAll();
  }
}

double SegmentedVideoEncoder::FillBitsPerPicture() const {
  // The encoder's rate control fills its buffer for one coded picture's
  // time: 1/23.976 s for a film, 1/29.97 s otherwise.
  const double picturesPerSecond = film() ? 24000.0 / 1001.0 : 30000.0 / 1001.0;
  return static_cast<double>(settings_.peakRate) / picturesPerSecond;
}

void SegmentedVideoEncoder::Work() {
  for (;;) {
    Segment* segment = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return failure_ || stopping_ || finishing_ || !waiting_.empty(); });
      if (failure_ || stopping_ || waiting_.empty()) return;
      segment = waiting_.front();
      waiting_.pop_front();
    }
    try {
      if (!EncodeSegment(*segment)) return;
      {
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
        waitingPictures_ -= static_cast<int64_t>(segment->frames.size());
        segment->frames.clear();
        segment->encoded = true;
        --unencoded_;
      }
      room_.notify_one();
      JoinEncoded();
    } catch (...) {
      Fail(std::current_exception());
      return;
    }
  }
}

bool SegmentedVideoEncoder::EncodeSegment(Segment& segment) {
  int64_t averageRate = settings_.averageRate;
  for (int encoding = 0; encoding < kMaxEncodings; ++encoding) {
    std::vector<PacketHandle> packets;
    if (!EncodeOnce(segment, averageRate, encoding >= kNonLinearFromEncoding, packets)) return false;  // stopped
    const VbvReplay replay = ReplayVbv(PictureBits(packets), kSeamVbvBits, kVbvBufferBits, FillBitsPerPicture());
    if (replay.kept && replay.endBits >= kSeamVbvBits) {
      segment.packets = std::move(packets);
      return true;
    }
    {
      const std::lock_guard lock(mutex_);
      ++encodedAgain_;
    }
    averageRate = static_cast<int64_t>(static_cast<double>(averageRate) * kRetryRateShare);
  }
  throw FilmFailure(kCannotConvertFilm, "mpeg2video: the pictures from " + std::to_string(segment.firstPicture) +
                                            " on do not keep the VBV buffer at the peak rate");
}

bool SegmentedVideoEncoder::EncodeOnce(Segment& segment, int64_t averageRate, bool nonLinearQuantiser,
                                       std::vector<PacketHandle>& packets) {
  Mpeg2Settings settings = settings_;
  settings.averageRate = averageRate;
  settings.nonLinearQuantiser = nonLinearQuantiser;
  settings.initialVbvBits = kSeamVbvBits;
  CodecHandle encoder = OpenMpeg2Encoder(settings);
  // The segment's pictures come after the warm-up's, which have times
  // before warmUp and are dropped.
  int64_t warmUp = 0;
  auto drain = [&] {
    for (;;) {
      PacketHandle packet = NewPacket();
      const int result = avcodec_receive_packet(encoder.get(), packet.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      RequireCodec(result, "mpeg2video");
      if (packet->pts >= warmUp) packets.push_back(std::move(packet));
    }
  };
  // Picture k of the feed: the warm-up's first, then all of the segment's.
  for (size_t k = 0;; ++k) {
    AVFrame* kept = nullptr;
    bool intra = false;
    {
      std::unique_lock lock(mutex_);
      if (k == 0) {
        segment.arrived.wait(lock, [&] {
          return failure_ || stopping_ || segment.frames.size() >= kWarmUpPictures || segment.complete;
        });
        if (failure_ || stopping_) return false;
        warmUp = static_cast<int64_t>(std::min(kWarmUpPictures, segment.frames.size()));
      }
      const size_t i = k < static_cast<size_t>(warmUp) ? k : k - static_cast<size_t>(warmUp);
      segment.arrived.wait(lock,
                           [&] { return failure_ || stopping_ || i < segment.frames.size() || segment.complete; });
      if (failure_ || stopping_) return false;
      if (i >= segment.frames.size()) break;
      kept = segment.frames[i].get();
      intra = segment.opensGop[i];
    }
    // A new reference to the kept picture: the encoder may hold on to it.
    FrameHandle frame(av_frame_clone(kept));
    if (!frame) throw std::bad_alloc();
    frame->pts = static_cast<int64_t>(k);
    frame->pict_type = intra ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame->interlaced_frame = settings.interlaced ? 1 : 0;
    frame->top_field_first = settings.interlaced && settings.topFieldFirst ? 1 : 0;
    RequireCodec(avcodec_send_frame(encoder.get(), frame.get()), "mpeg2video");
    drain();
  }
  RequireCodec(avcodec_send_frame(encoder.get(), nullptr), "mpeg2video");
  drain();
  return true;
}

void SegmentedVideoEncoder::JoinEncoded() {
  const std::lock_guard join(joinMutex_);
  const double fill = FillBitsPerPicture();
  for (;;) {
    std::shared_ptr<Segment> segment;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_ || unjoined_.empty() || !unjoined_.front()->encoded) return;
      segment = unjoined_.front();
    }
    if (joinedVbvBits_ < kSeamVbvBits) {
      throw FilmFailure(kCannotConvertFilm, "mpeg2video: the VBV buffer is short at the segment from picture " +
                                                std::to_string(segment->firstPicture));
    }
    // The joined stream's buffer replayed over the segment before any of
    // it is written.
    const VbvReplay replay = ReplayVbv(PictureBits(segment->packets), joinedVbvBits_, kVbvBufferBits, fill);
    if (!replay.kept) {
      throw FilmFailure(kCannotConvertFilm, "mpeg2video: the VBV buffer runs dry in the segment from picture " +
                                                std::to_string(segment->firstPicture));
    }
    joinedVbvBits_ = replay.endBits;
    for (PacketHandle& packet : segment->packets) {
      RequireCodec(av_packet_make_writable(packet.get()), "mpeg2video");
      if (film()) {
        std::string error;
        if (!pulldown_.Rewrite(packet->data, static_cast<size_t>(packet->size), error))
          throw FilmFailure(kCannotConvertFilm, "mpeg2video: " + error);
      } else {
        WriteGopTimeCodes(packet->data, static_cast<size_t>(packet->size), timeCodedPictures_);
      }
      file_.Write(packet->data, static_cast<size_t>(packet->size));
    }
    const int64_t pictures = static_cast<int64_t>(segment->packets.size());
    {
      const std::lock_guard lock(mutex_);
      written_ += pictures;
      unjoined_.pop_front();
    }
    room_.notify_one();
  }
}

}  // namespace brambling::film_codec

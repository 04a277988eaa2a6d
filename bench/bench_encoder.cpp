// The MPEG-2 still encoder beside ffmpeg's mpeg2video encoder (libavcodec),
// single thread, on the same 720 x 480 frames: one attempt at a fixed
// quantiser (the transform included) and the full rate-control loop from
// quantiser_scale_code 2 on the detailed picture. Prints our time, ffmpeg's
// time and the ratio.
//
//   build/bench/bench_encoder [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "encode/mpeg2_encoder.h"
#include "platform/worker_pool.h"
#include "support/encoder_test_tools.h"

#if defined(BRAMBLING_HAVE_LIBAVCODEC)
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}
#endif

namespace brambling {
namespace {

using Clock = std::chrono::steady_clock;

// Best of `repetitions` runs of `inner` calls, in milliseconds per call.
double BestTime(int repetitions, int inner, const std::function<void()>& work) {
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < inner; ++i) work();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    best = std::min(best, took.count() / inner);
  }
  return best;
}

#if defined(BRAMBLING_HAVE_LIBAVCODEC)
// ffmpeg's MPEG-2 encoder, intra only, one thread, fixed quantiser, with our
// intra matrix and DC precision so that both code the same kind of stream.
class FfmpegIntraEncoder {
 public:
  FfmpegIntraEncoder(const SampleFrame& frame, int quantiserScale) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    context_ = avcodec_alloc_context3(codec);
    context_->width = kFrameWidth;
    context_->height = kFrameHeight;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    context_->time_base = AVRational{1001, 30000};
    context_->framerate = AVRational{30000, 1001};
    context_->gop_size = 0;  // intra only
    context_->max_b_frames = 0;
    context_->thread_count = 1;
    context_->flags |= AV_CODEC_FLAG_QSCALE;
    // ffmpeg's qscale is half the linear quantiser_scale.
    context_->global_quality = std::max(1, quantiserScale / 2) * FF_QP2LAMBDA;
    context_->intra_dc_precision = 2;
    auto* matrix = static_cast<uint16_t*>(av_malloc(64 * sizeof(uint16_t)));
    for (int i = 0; i < 64; ++i) matrix[i] = kSentIntraMatrix[i];  // raster order, as ours
    context_->intra_matrix = matrix;
    ok_ = avcodec_open2(context_, codec, nullptr) == 0;
    picture_ = av_frame_alloc();
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = kFrameWidth;
    picture_->height = kFrameHeight;
    av_frame_get_buffer(picture_, 32);
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) {
        const int16_t* p = frame.Row(y) + 3 * x;
        picture_->data[0][y * picture_->linesize[0] + x] = static_cast<uint8_t>(p[0]);
        if (x % 2 == 0 && y % 2 == 0) {
          picture_->data[1][(y / 2) * picture_->linesize[1] + x / 2] = static_cast<uint8_t>(p[1]);
          picture_->data[2][(y / 2) * picture_->linesize[2] + x / 2] = static_cast<uint8_t>(p[2]);
        }
      }
    packet_ = av_packet_alloc();
  }
  ~FfmpegIntraEncoder() {
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    avcodec_free_context(&context_);
  }
  bool ok() const { return ok_; }

  // One frame in, its packet out; returns the packet size.
  int EncodeOne() {
    picture_->pts = pts_++;
    const int sent = avcodec_send_frame(context_, picture_);
    if (sent < 0) return sent;
    const int received = avcodec_receive_packet(context_, packet_);
    if (received < 0) return received;
    const int size = packet_->size;
    av_packet_unref(packet_);
    return size;
  }

 private:
  AVCodecContext* context_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  int64_t pts_ = 0;
  bool ok_ = false;
};
#endif

}  // namespace
}  // namespace brambling

int main(int argc, char** argv) {
  using namespace brambling;
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  struct Picture {
    const char* name;
    std::unique_ptr<SampleFrame> frame;
  };
  std::vector<Picture> pictures;
  pictures.push_back({"smooth", std::make_unique<SampleFrame>()});
  pictures.push_back({"detailed", std::make_unique<SampleFrame>()});
  pictures.push_back({"noise", std::make_unique<SampleFrame>()});
  test::SmoothFrame(*pictures[0].frame);
  test::DetailedFrame(*pictures[1].frame);
  // Noise within 128 +- 48: its quantiser stays within ffmpeg's linear range.
  test::NoiseFrame(*pictures[2].frame, 1, 96);

  auto stream = std::make_unique<GopStream>();
  Mpeg2StillEncoder encoder;
  std::printf("%-9s %4s %11s %12s %11s %12s %7s\n", "picture", "q", "our ms", "our bytes", "ffmpeg ms", "ffmpeg bytes",
              "ratio");
  for (const Picture& picture : pictures) {
    // The q the rate control ends at from 2: one attempt there is accepted.
    int q = 2;
    encoder.LoadFrame(*picture.frame);
    encoder.EncodeGop(Aspect4x3, 1, true, q, *stream);
    const int fixedQ = q;
    const double ours = BestTime(repetitions, 5, [&] {
      int attemptQ = fixedQ;
      encoder.LoadFrame(*picture.frame);
      encoder.EncodeGop(Aspect4x3, 1, true, attemptQ, *stream);
    });
    const std::size_t ourBytes = stream->length();
    double theirs = 0;
    int theirBytes = 0;
#if defined(BRAMBLING_HAVE_LIBAVCODEC)
    FfmpegIntraEncoder ffmpeg(*picture.frame, kNonLinearQuantiserScale[fixedQ]);
    if (ffmpeg.ok()) {
      ffmpeg.EncodeOne();  // the encoder holds one frame back
      theirBytes = ffmpeg.EncodeOne();
      theirs = BestTime(repetitions, 5, [&] { ffmpeg.EncodeOne(); });
    }
#endif
    if (theirs > 0)
      std::printf("%-9s %4d %11.3f %12zu %11.3f %12d %7.2f\n", picture.name, fixedQ, ours, ourBytes, theirs, theirBytes,
                  ours / theirs);
    else
      std::printf("%-9s %4d %11.3f %12zu %11s %12s %7s\n", picture.name, fixedQ, ours, ourBytes, "-", "-", "-");
  }

  // The full loop on the detailed picture from q 2, sequential and with the
  // slices spread over threads, against ffmpeg's single attempt at the q the
  // loop ends at.
  const SampleFrame& detailed = *pictures[1].frame;
  int endQ = 2;
  encoder.LoadFrame(detailed);
  encoder.EncodeGop(Aspect4x3, 1, true, endQ, *stream);
  const int attempts = encoder.lastReports()[0].attempts;
  const double loop = BestTime(repetitions, 2, [&] {
    int q = 2;
    encoder.LoadFrame(detailed);
    encoder.EncodeGop(Aspect4x3, 1, true, q, *stream);
  });
  WorkerPool pool(4);
  Mpeg2StillEncoder threaded(nullptr, Mpeg2EncoderConfig{.reference = false, .pool = &pool});
  const double loopThreaded = BestTime(repetitions, 2, [&] {
    int q = 2;
    threaded.LoadFrame(detailed);
    threaded.EncodeGop(Aspect4x3, 1, true, q, *stream);
  });
  std::printf(
      "rate control on detailed from q 2: %d attempts to q %d, %.3f ms (%.3f ms per attempt); "
      "on a pool of 4 threads %.3f ms\n",
      attempts, endQ, loop, loop / attempts, loopThreaded);
#if defined(BRAMBLING_HAVE_LIBAVCODEC)
  FfmpegIntraEncoder ffmpeg(detailed, kNonLinearQuantiserScale[endQ]);
  if (ffmpeg.ok()) {
    ffmpeg.EncodeOne();
    const double once = BestTime(repetitions, 5, [&] { ffmpeg.EncodeOne(); });
    std::printf("loop / ffmpeg one attempt: %.2f; per attempt: %.2f; threaded loop: %.2f\n", loop / once,
                loop / attempts / once, loopThreaded / once);
  }
#endif

  // A noise page: the rate control rises from q 2 through many rejected
  // attempts. Traced, every attempt is coded whole, one after another;
  // untraced, a rejected attempt stops once it must fail, and on a pool the
  // quantisers after it are tried at once.
  auto noise = std::make_unique<SampleFrame>();
  test::NoiseFrame(*noise, 3, 112);
  struct NullTrace : TraceSink {
    void Write(const std::string&) override {}
  } nullTrace;
  auto rise = [&](Mpeg2StillEncoder& e) {
    int q = 2;
    e.LoadFrame(*noise);
    e.EncodeGop(Aspect4x3, 1, true, q, *stream);
    return q;
  };
  Mpeg2StillEncoder traced(&nullTrace);
  const int noiseQ = rise(traced);
  std::printf("\nrate control on noise from q 2 to q %d (%d attempts):\n", noiseQ, traced.lastReports()[0].attempts);
  std::printf("  traced, one thread:        %8.3f ms\n", BestTime(repetitions, 2, [&] { rise(traced); }));
  Mpeg2StillEncoder untraced;
  std::printf("  untraced, one thread:      %8.3f ms\n", BestTime(repetitions, 2, [&] { rise(untraced); }));
  for (int threads : {2, 4, 8}) {
    WorkerPool noisePool(threads);
    Mpeg2StillEncoder tracedOnPool(&nullTrace, Mpeg2EncoderConfig{.pool = &noisePool, .reuseSlices = false});
    Mpeg2StillEncoder onPool(nullptr, Mpeg2EncoderConfig{.pool = &noisePool, .reuseSlices = false});
    const double tracedMs = BestTime(repetitions, 2, [&] { rise(tracedOnPool); });
    const double untracedMs = BestTime(repetitions, 2, [&] { rise(onPool); });
    std::printf("  pool of %d: traced %8.3f ms, untraced %8.3f ms\n", threads, tracedMs, untracedMs);
  }
  return 0;
}

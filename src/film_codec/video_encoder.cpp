#include "film_codec/video_encoder.h"

#include <cstdio>

extern "C" {
#include <libavutil/opt.h>
}

#include "film_codec/film_failure.h"
#include "film_codec/title_plan.h"

namespace brambling::film_codec {

namespace {

constexpr AVRational kFrameTimeBase = {1001, 30000};
constexpr int kVideoThreads = 2;

}  // namespace

CodecHandle OpenMpeg2Encoder(const Mpeg2Settings& settings) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) throw FilmFailure(kCannotConvertFilm, "mpeg2video: no such encoder");
  CodecHandle context(avcodec_alloc_context3(codec));
  if (!context) throw std::bad_alloc();
  AVCodecContext* c = context.get();
  const bool film = settings.film && !settings.interlaced;
  c->width = kFrameWidth;
  c->height = kFrameHeight;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = film ? AVRational{1001, 24000} : kFrameTimeBase;
  c->framerate = film ? AVRational{24000, 1001} : AVRational{30000, 1001};
  c->sample_aspect_ratio = settings.aspect == film::DisplayAspect::Wide16x9 ? AVRational{32, 27} : AVRational{8, 9};
  c->bit_rate = settings.averageRate;
  c->rc_max_rate = settings.peakRate;
  c->rc_buffer_size = kVbvBufferBits;
  if (settings.initialVbvBits > 0) c->rc_initial_buffer_occupancy = static_cast<int>(settings.initialVbvBits);
  // The GOP starts are ours (GopCadence): the encoder's own count, which
  // does not restart at a forced I picture, never ends a GOP early.
  c->gop_size = 1000;
  c->max_b_frames = 2;
  c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
  // Closed GOPs leave the GOP starts to us: no extra ones at scene changes.
  av_opt_set_int(c->priv_data, "sc_threshold", 1'000'000'000, 0);
  if (settings.nonLinearQuantiser) {
    av_opt_set_int(c->priv_data, "non_linear_quant", 1, 0);
    c->qmax = 28;  // the library's limit with the non-linear scale
  }
  if (settings.firstPicture > 0) {
    // The time code of the first GOP (non-drop, at the coded rate).
    const int64_t fps = film ? 24 : 30;
    const int64_t p = settings.firstPicture;
    char timeCode[32];
    std::snprintf(timeCode, sizeof timeCode, "%02d:%02d:%02d:%02d", static_cast<int>(p / (fps * 3600) % 24),
                  static_cast<int>(p / (fps * 60) % 60), static_cast<int>(p / fps % 60), static_cast<int>(p % fps));
    av_opt_set(c->priv_data, "gop_timecode", timeCode, 0);
  }
  c->color_range = AVCOL_RANGE_MPEG;
  c->colorspace = AVCOL_SPC_SMPTE170M;
  c->color_primaries = AVCOL_PRI_SMPTE170M;
  c->color_trc = AVCOL_TRC_SMPTE170M;
  c->thread_count = settings.threads;
  if (settings.interlaced) {
    c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    c->field_order = settings.topFieldFirst ? AV_FIELD_TT : AV_FIELD_BB;
  }
  RequireCodec(avcodec_open2(c, codec, nullptr), "mpeg2video");
  return context;
}

VideoEncoder::VideoEncoder(const std::string& path, film::DisplayAspect aspect, bool interlaced, bool topFieldFirst,
                           int64_t averageRate, int64_t peakRate, bool film)
    : file_(path), interlaced_(interlaced), topFieldFirst_(topFieldFirst), film_(film && !interlaced) {
  Mpeg2Settings settings;
  settings.aspect = aspect;
  settings.interlaced = interlaced;
  settings.topFieldFirst = topFieldFirst;
  settings.averageRate = averageRate;
  settings.peakRate = peakRate;
  settings.film = film;
  settings.threads = kVideoThreads;
  context_ = OpenMpeg2Encoder(settings);
  packet_ = NewPacket();
}

void VideoEncoder::Encode(AVFrame* frame, int64_t index, bool intra) {
  frame->pts = index;
  frame->pict_type = intra ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  frame->interlaced_frame = interlaced_ ? 1 : 0;
  frame->top_field_first = interlaced_ && topFieldFirst_ ? 1 : 0;
  RequireCodec(avcodec_send_frame(context_.get(), frame), "mpeg2video");
  Drain();
}

void VideoEncoder::Finish() {
  RequireCodec(avcodec_send_frame(context_.get(), nullptr), "mpeg2video");
  Drain();
  std::string error;
  if (film_ && !pulldown_.Finish(error)) throw FilmFailure(kCannotConvertFilm, "mpeg2video: " + error);
  file_.Close();
}

void VideoEncoder::Drain() {
  for (;;) {
    const int result = avcodec_receive_packet(context_.get(), packet_.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    RequireCodec(result, "mpeg2video");
    if (film_) {
      std::string error;
      RequireCodec(av_packet_make_writable(packet_.get()), "mpeg2video");
      if (!pulldown_.Rewrite(packet_->data, static_cast<size_t>(packet_->size), error))
        throw FilmFailure(kCannotConvertFilm, "mpeg2video: " + error);
    }
    file_.Write(packet_->data, static_cast<size_t>(packet_->size));
    av_packet_unref(packet_.get());
  }
}

bool GopCadence::OpensGop(int64_t index) {
  if (std::binary_search(marks_.begin(), marks_.end(), index) || index - gopStart_ >= gopFrames_ || index == 0) {
    gopStart_ = index;
    return true;
  }
  return false;
}

}  // namespace brambling::film_codec

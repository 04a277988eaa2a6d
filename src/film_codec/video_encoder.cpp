#include "film_codec/video_encoder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include "film_codec/film_failure.h"
#include "film_codec/title_plan.h"

namespace brambling::film_codec {

namespace {

constexpr AVRational kFrameTimeBase = {1001, 30000};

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
  // Progressive 29.97 pictures are coded I and P only: B pictures searched
  // motion both ways for no gain at the same bytes. A 23.976 film's
  // pictures lie further apart, and without B pictures lost 0.3 dB at the
  // same bytes; interlaced pictures keep them too.
  c->max_b_frames = film || settings.interlaced ? 2 : 0;
  c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
  // Closed GOPs leave the GOP starts to us: no extra ones at scene changes.
  av_opt_set_int(c->priv_data, "sc_threshold", 1'000'000'000, 0);
  if (settings.nonLinearQuantiser) {
    av_opt_set_int(c->priv_data, "non_linear_quant", 1, 0);
    c->qmax = 28;  // the library's limit with the non-linear scale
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

bool GopCadence::OpensGop(int64_t index) {
  if (std::binary_search(marks_.begin(), marks_.end(), index) || index - gopStart_ >= gopFrames_ || index == 0) {
    gopStart_ = index;
    return true;
  }
  return false;
}

}  // namespace brambling::film_codec

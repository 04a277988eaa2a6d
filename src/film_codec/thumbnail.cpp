#include "film_codec/thumbnail.h"

#include <algorithm>
#include <cmath>

#include "film_codec/av_handles.h"
#include "film_codec/elementary_files.h"
#include "film_codec/film_failure.h"
#include "film_codec/film_input.h"
#include "film_codec/filter_chain.h"
#include "film_codec/title_plan.h"

namespace brambling::film_codec {

namespace {

// The decoded picture shown at target (stream time): the last one that
// starts at or before it.
FrameHandle PictureAt(const FilmInput& input, int64_t target, const TimeBudget& budget) {
  AVFormatContext* format = input.format();
  const int videoIndex = input.video().streamIndex;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != videoIndex) format->streams[i]->discard = AVDISCARD_ALL;
  }
  CodecHandle decoder = input.OpenDecoder(videoIndex, 1);
  // A film that cannot seek is read from its start.
  if (av_seek_frame(format, videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0) {
    av_seek_frame(format, videoIndex, input.videoStream()->start_time, AVSEEK_FLAG_BACKWARD);
  }
  PacketHandle packet = NewPacket();
  FrameHandle frame = NewFrame();
  FrameHandle shown;
  bool reading = true;
  while (true) {
    budget.Check(input.path());
    if (reading) {
      const int result = av_read_frame(format, packet.get());
      if (result == AVERROR_EOF) {
        reading = false;
        avcodec_send_packet(decoder.get(), nullptr);
      } else if (result < 0) {
        throw FilmFailure(kCannotReadFilm, ReasonOf(input.path(), result));
      } else {
        if (packet->stream_index == videoIndex) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
      }
    }
    for (;;) {
      const int result = avcodec_receive_frame(decoder.get(), frame.get());
      if (result == AVERROR_EOF) {
        if (!shown) throw FilmFailure(kCannotReadFilm, input.path() + ": no picture could be decoded");
        return shown;
      }
      if (result == AVERROR(EAGAIN)) break;
      if (result < 0) continue;
      const int64_t pts = frame->best_effort_timestamp;
      if (shown && pts != AV_NOPTS_VALUE && pts > target) return shown;
      shown = NewFrame();
      av_frame_move_ref(shown.get(), frame.get());
      if (pts == target) return shown;
    }
  }
}

}  // namespace

void WriteThumbnail(const std::string& filmPath, int64_t atTicks, const std::string& jpegPath, int width,
                    double budgetSeconds) {
  const TimeBudget budget(budgetSeconds);
  const FilmInput input(filmPath, budget);
  const AVStream* stream = input.videoStream();
  const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  const int64_t target = start + av_rescale_q(std::max<int64_t>(atTicks, 0), {1, 90000}, stream->time_base);
  FrameHandle picture = PictureAt(input, target, budget);

  width = std::clamp(width > 0 ? width : kDefaultThumbnailWidth, 16, kMaxPictureSide);
  width &= ~1;
  const double aspect = input.video().displayAspect.value() > 0 ? input.video().displayAspect.value()
                                                                : static_cast<double>(picture->width) / picture->height;
  const int height = std::clamp(static_cast<int>(std::lround(width / aspect / 2.0)) * 2, 2, kMaxPictureSide);
  const SourceColour colour = ColourOf(picture->colorspace, picture->color_range, picture->format, picture->height);
  std::string filters = "scale=w=" + std::to_string(width) + ":h=" + std::to_string(height) + ":flags=bicubic";
  if (colour.yuv) {
    filters += ":in_color_matrix=" + colour.matrix + (colour.fullRange ? ":in_range=full" : ":in_range=limited");
  }
  filters += ":out_color_matrix=bt601:out_range=full,format=pix_fmts=yuvj420p,setsar=sar=1/1";
  FilterChain chain = FilterChain::ForVideo(*picture, stream->time_base, stream->avg_frame_rate, filters);
  chain.Push(picture.get(), filmPath);
  chain.Push(nullptr, filmPath);
  FrameHandle scaled = NewFrame();
  if (!chain.Pull(scaled.get(), filmPath)) throw FilmFailure(kCannotConvertFilm, filmPath + ": no picture to scale");

  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!codec) throw FilmFailure(kCannotConvertFilm, "mjpeg: no such encoder");
  CodecHandle encoder(avcodec_alloc_context3(codec));
  if (!encoder) throw std::bad_alloc();
  encoder->width = width;
  encoder->height = height;
  encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
  encoder->color_range = AVCOL_RANGE_JPEG;
  encoder->time_base = {1, 25};
  encoder->flags |= AV_CODEC_FLAG_QSCALE;
  encoder->global_quality = FF_QP2LAMBDA * 3;
  int result = avcodec_open2(encoder.get(), codec, nullptr);
  if (result < 0) throw FilmFailure(kCannotConvertFilm, ReasonOf("mjpeg", result));
  scaled->pts = 0;
  scaled->quality = encoder->global_quality;
  scaled->pict_type = AV_PICTURE_TYPE_I;
  result = avcodec_send_frame(encoder.get(), scaled.get());
  if (result < 0) throw FilmFailure(kCannotConvertFilm, ReasonOf("mjpeg", result));
  avcodec_send_frame(encoder.get(), nullptr);
  PacketHandle packet = NewPacket();
  result = avcodec_receive_packet(encoder.get(), packet.get());
  if (result < 0) throw FilmFailure(kCannotConvertFilm, ReasonOf("mjpeg", result));
  ByteFile file(jpegPath);
  file.Write(packet->data, static_cast<size_t>(packet->size));
  file.Close();
}

}  // namespace brambling::film_codec

#include "preview/video_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

namespace brambling {

namespace {

// Pictures kept ready before the oldest are dropped: a caller that does not
// take pictures (stepping through a title for its navigation only) must not
// make memory grow.
constexpr std::size_t kMaxReadyPictures = 8;

void CopyPlane(const uint8_t* source, int stride, int width, int height, std::vector<uint8_t>& plane) {
  plane.resize(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    std::memcpy(plane.data() + static_cast<std::size_t>(row) * width,
                source + static_cast<std::ptrdiff_t>(row) * stride, static_cast<std::size_t>(width));
}

}  // namespace

VideoDecoder::VideoDecoder() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) return;
  context_ = avcodec_alloc_context3(codec);
  parser_ = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!context_ || !parser_ || !frame_ || !packet_) {
    avcodec_free_context(&context_);
    return;
  }
  context_->thread_count = 1;  // one core, pictures in a fixed order
  if (avcodec_open2(context_, codec, nullptr) < 0) avcodec_free_context(&context_);
}

VideoDecoder::~VideoDecoder() {
  avcodec_free_context(&context_);
  if (parser_) av_parser_close(parser_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

void VideoDecoder::Feed(const uint8_t* data, std::size_t size, std::optional<int64_t> pts) {
  if (!context_ || size == 0) return;
  // The parser reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the data.
  input_.assign(data, data + size);
  input_.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  Decode(input_.data(), static_cast<int>(size), pts ? *pts : AV_NOPTS_VALUE);
}

void VideoDecoder::Decode(const uint8_t* data, int size, int64_t pts) {
  if (!parser_) return;
  // size 0 asks the parser for the picture it still holds.
  const bool flushing = size == 0;
  do {
    uint8_t* out = nullptr;
    int outSize = 0;
    const int used = av_parser_parse2(parser_, context_, &out, &outSize, data, size, pts, AV_NOPTS_VALUE, 0);
    if (used < 0) return;
    data += used;
    size -= used;
    pts = AV_NOPTS_VALUE;
    if (outSize > 0) {
      packet_->data = out;
      packet_->size = outSize;
      packet_->pts = parser_->pts;
      if (avcodec_send_packet(context_, packet_) == 0) Receive();
    }
    if (flushing) break;
  } while (size > 0);
}

void VideoDecoder::Receive() {
  while (avcodec_receive_frame(context_, frame_) == 0) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame_->format));
    if (format && !(format->flags & AV_PIX_FMT_FLAG_RGB) && format->nb_components >= 3 && frame_->width > 0 &&
        frame_->height > 0) {
      VideoPicture picture;
      if (!spare_.empty()) {
        picture = std::move(spare_.back());
        spare_.pop_back();
      }
      picture.width = frame_->width;
      picture.height = frame_->height;
      picture.chromaShiftX = format->log2_chroma_w;
      picture.chromaShiftY = format->log2_chroma_h;
      picture.pts = frame_->pts == AV_NOPTS_VALUE ? -1 : frame_->pts;
      const int chromaWidth = picture.ChromaWidth();
      const int chromaHeight = (frame_->height + (1 << picture.chromaShiftY) - 1) >> picture.chromaShiftY;
      CopyPlane(frame_->data[0], frame_->linesize[0], frame_->width, frame_->height, picture.y);
      CopyPlane(frame_->data[1], frame_->linesize[1], chromaWidth, chromaHeight, picture.cb);
      CopyPlane(frame_->data[2], frame_->linesize[2], chromaWidth, chromaHeight, picture.cr);
      if (ready_.size() >= kMaxReadyPictures) {
        spare_.push_back(std::move(ready_.front()));
        ready_.pop_front();
      }
      ready_.push_back(std::move(picture));
      ++produced_;
    }
    av_frame_unref(frame_);
  }
}

void VideoDecoder::Drain() {
  if (!context_) return;
  Decode(nullptr, 0, AV_NOPTS_VALUE);
  if (avcodec_send_packet(context_, nullptr) == 0) Receive();
  avcodec_flush_buffers(context_);
  // The parser keeps no picture after a flush; a fresh one forgets the
  // partial start code it may hold.
  av_parser_close(parser_);
  parser_ = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
}

void VideoDecoder::Reset() {
  if (!context_) return;
  avcodec_flush_buffers(context_);
  av_parser_close(parser_);
  parser_ = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
  while (!ready_.empty()) {
    spare_.push_back(std::move(ready_.front()));
    ready_.pop_front();
  }
}

bool VideoDecoder::TakePicture(VideoPicture& picture) {
  if (ready_.empty()) return false;
  std::swap(picture, ready_.front());
  spare_.push_back(std::move(ready_.front()));
  ready_.pop_front();
  if (spare_.size() > kMaxReadyPictures) spare_.pop_back();
  return true;
}

}  // namespace brambling

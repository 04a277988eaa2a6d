// The MPEG-2 video of a VOB decoded by libavcodec: elementary-stream bytes
// in, pictures in display order out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

namespace brambling {

// One decoded picture: Y at full size, Cb and Cr subsampled by
// 1 << chromaShiftX across and 1 << chromaShiftY down (4:2:0: 1 and 1).
struct VideoPicture {
  int width = 0;
  int height = 0;
  int chromaShiftX = 1;
  int chromaShiftY = 1;
  std::vector<uint8_t> y, cb, cr;  // rows top-down, no padding
  int64_t pts = -1;                // 90 kHz, -1 when the stream had none

  int ChromaWidth() const { return (width + (1 << chromaShiftX) - 1) >> chromaShiftX; }
  uint8_t CbAt(int x, int yy) const {
    return cb[static_cast<std::size_t>(yy >> chromaShiftY) * ChromaWidth() + (x >> chromaShiftX)];
  }
  uint8_t CrAt(int x, int yy) const {
    return cr[static_cast<std::size_t>(yy >> chromaShiftY) * ChromaWidth() + (x >> chromaShiftX)];
  }
};

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // False when libavcodec has no MPEG-2 decoder.
  bool ok() const { return context_ != nullptr; }

  // Elementary-stream bytes of one PES packet.
  void Feed(const uint8_t* data, std::size_t size, std::optional<int64_t> pts);
  // The stream pauses (a still): the pictures the decoder holds back for
  // reordering come out; the next bytes start a fresh stream.
  void Drain();
  // A jump: every held byte and picture is dropped.
  void Reset();

  // The next picture in display order, if one is ready.
  bool TakePicture(VideoPicture& picture);
  std::size_t PicturesReady() const { return ready_.size(); }
  // Pictures put out so far, and of them those taken or dropped; a caller
  // marks an event with Produced() to show the pictures before it first.
  long Produced() const { return produced_; }
  long Consumed() const { return produced_ - static_cast<long>(ready_.size()); }

 private:
  void Decode(const uint8_t* data, int size, int64_t pts);
  void Receive();

  AVCodecContext* context_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::deque<VideoPicture> ready_;
  std::vector<VideoPicture> spare_;  // buffers to reuse
  std::vector<uint8_t> input_;       // the data fed, with the parser's padding
  long produced_ = 0;
};

}  // namespace brambling

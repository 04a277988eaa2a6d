#include "preview/subpicture_decoder.h"

#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace brambling {

namespace {

// The decoder turns each pixel value into a colour of the palette it is
// given. Given palette entry n = grey level n, the colour it puts out names
// the palette entry, and its alpha (contrast x 17) the contrast, so the
// preview can mix with the disc's own palette and highlight exactly.
std::string IndexPalette() {
  std::string text;
  char entry[8];
  for (int n = 0; n < 16; ++n) {
    std::snprintf(entry, sizeof entry, "%02x%02x%02x", n, n, n);
    if (n) text += ',';
    text += entry;
  }
  return text;
}

}  // namespace

SubpictureDecoder::SubpictureDecoder() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
  if (!codec) return;
  context_ = avcodec_alloc_context3(codec);
  if (!context_) return;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "palette", IndexPalette().c_str(), 0);
  if (avcodec_open2(context_, codec, &options) < 0) avcodec_free_context(&context_);
  av_dict_free(&options);
}

SubpictureDecoder::~SubpictureDecoder() { avcodec_free_context(&context_); }

bool SubpictureDecoder::Decode(const std::vector<uint8_t>& unit, SubpictureBitmap& bitmap) {
  bitmap.shown = false;
  if (!context_ || unit.empty()) return false;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return false;
  // The decoder reads the unit in place; it wants the input padding after it.
  std::vector<uint8_t> padded(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(padded.data(), unit.data(), unit.size());
  packet->data = padded.data();
  packet->size = static_cast<int>(unit.size());
  AVSubtitle subtitle{};
  int got = 0;
  const int used = avcodec_decode_subtitle2(context_, &subtitle, &got, packet);
  av_packet_free(&packet);
  if (used < 0 || !got) return false;
  for (unsigned i = 0; i < subtitle.num_rects && !bitmap.shown; ++i) {
    const AVSubtitleRect* rect = subtitle.rects[i];
    if (rect->type != SUBTITLE_BITMAP || rect->w <= 0 || rect->h <= 0 || rect->nb_colors < 4 || !rect->data[0] ||
        !rect->data[1])
      continue;
    bitmap.x = rect->x;
    bitmap.y = rect->y;
    bitmap.width = rect->w;
    bitmap.height = rect->h;
    bitmap.values.resize(static_cast<std::size_t>(rect->w) * rect->h);
    for (int row = 0; row < rect->h; ++row)
      for (int col = 0; col < rect->w; ++col)
        bitmap.values[static_cast<std::size_t>(row) * rect->w + col] = rect->data[0][row * rect->linesize[0] + col] & 3;
    const auto* colours = reinterpret_cast<const uint32_t*>(rect->data[1]);
    for (int v = 0; v < 4; ++v) {
      bitmap.colour[v] = static_cast<uint8_t>(colours[v] & 0x0F);
      bitmap.contrast[v] = static_cast<uint8_t>((colours[v] >> 24) / 17);
    }
    bitmap.forced = (rect->flags & AV_SUBTITLE_FLAG_FORCED) != 0;
    bitmap.shown = true;
  }
  avsubtitle_free(&subtitle);
  return bitmap.shown;
}

}  // namespace brambling

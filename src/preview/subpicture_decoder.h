// DVD subpicture units decoded by libavcodec's DVD subtitle decoder into
// their 2-bit pixel values, with the colour and contrast of each value from
// the unit's own display control (the highlight of a menu button replaces
// them inside the button's rectangle; see picture_composer).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct AVCodecContext;

namespace brambling {

struct SubpictureBitmap {
  bool shown = false;
  bool forced = false;  // shown even where subtitles are off (menus)
  int x = 0, y = 0;     // display area origin in the frame
  int width = 0, height = 0;
  std::vector<uint8_t> values;             // 0..3 per pixel, rows top-down
  std::array<uint8_t, 4> colour{};         // palette entry of pixel values 0..3
  std::array<uint8_t, 4> contrast{};       // 0 transparent .. 15 opaque, by pixel value
  uint8_t ValueAt(int fx, int fy) const {  // frame coordinates; 0 outside
    if (!shown || fx < x || fy < y || fx >= x + width || fy >= y + height) return 0;
    return values[static_cast<std::size_t>(fy - y) * width + (fx - x)];
  }
  bool Covers(int fx, int fy) const { return shown && fx >= x && fy >= y && fx < x + width && fy < y + height; }
};

class SubpictureDecoder {
 public:
  SubpictureDecoder();
  ~SubpictureDecoder();
  SubpictureDecoder(const SubpictureDecoder&) = delete;
  SubpictureDecoder& operator=(const SubpictureDecoder&) = delete;

  bool ok() const { return context_ != nullptr; }
  // One whole unit; false (bitmap not shown) when it does not decode.
  bool Decode(const std::vector<uint8_t>& unit, SubpictureBitmap& bitmap);

 private:
  AVCodecContext* context_ = nullptr;
};

}  // namespace brambling

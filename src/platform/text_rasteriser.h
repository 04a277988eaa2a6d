// The text rasteriser the page renderer draws with: one 720 x 480
// true-colour surface, rectangle fills, and lines of CP932 text drawn with
// a transparent background and without smoothing, so every glyph pixel has
// exactly the text colour (the compositing and the text-only highlight
// classify pixels by exact colour).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace brambling {

// Makes sure a Qt GUI application exists, which the font engine needs. When
// none exists yet it is created on the "offscreen" platform unless
// QT_QPA_PLATFORM chooses another, so no display is needed.
void EnsureGuiApplication();

// What EnsureGuiApplication sets in the environment (the platform, the
// runtime folder), set now: call it while no other thread reads the
// environment, so that others may work while the application is made.
void PrepareGuiEnvironment();

// Reads the system's font list now (the first font made otherwise does),
// so that a thread may do it while others work. Thread-safe; needs the
// application object.
void PrepareFontDatabase();

// The host family for a face name of the font list (CP932 bytes): the four
// built-in names map to the IPA faces, any other name is taken as a family
// name as fontconfig knows it.
std::string FontFamilyFor(std::string_view faceNameCp932);

struct TextFont {
  std::string faceName;  // CP932 bytes, as in fontNames
  int cellHeight = 1;    // pixels: the font size
  bool italic = false;
  bool underline = false;
};

struct SurfaceRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class TextSurface {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 480;

  TextSurface();  // calls EnsureGuiApplication
  ~TextSurface();
  TextSurface(const TextSurface&) = delete;
  TextSurface& operator=(const TextSurface&) = delete;

  // rgb is 0x00RRGGBB; parts outside the surface are ignored.
  void FillRect(const SurfaceRect& rect, uint32_t rgb);
  void SetFont(const TextFont& font);
  // The character cell of the current font in pixels.
  struct CellMetrics {
    int ascent = 0;
    int descent = 0;
    int averageWidth = 0;
  };
  CellMetrics CurrentCell() const;
  // How far a line of the current font advances: the width DrawTextLine
  // needs for it, before italic overhang.
  int LineAdvance(std::string_view cp932) const;
  // One line with its cell's top-left corner at (x, y), in the current font,
  // clipped to clip; only glyph pixels change.
  void DrawTextLine(std::string_view cp932, int x, int y, uint32_t rgb, const SurfaceRect& clip);

  // Lines are drawn once per font and then copied into place (the same
  // pixels as drawing them there); off draws every line afresh.
  void SetLineCache(bool on);

  // Row y (top-down) of the surface: 720 words 0xffRRGGBB.
  const uint32_t* Row(int y) const;
  std::ptrdiff_t WordsPerRow() const;
  uint32_t PixelAt(int x, int y) const { return Row(y)[x] & 0xFFFFFF; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brambling

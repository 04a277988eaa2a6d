// The Qt side of the text rasteriser and of the PNG files, behind a narrow
// interface. The program loads it as a module of its own
// (brambling-rasteriser.so, by full path) when a command first draws text
// or writes a PNG, so that the commands that do neither load no Qt at all;
// programs that link Qt anyway (the application's module, the tests) link
// it in. Texts cross it as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_rasteriser.h"

namespace brambling {

inline constexpr const char* kRasteriserModuleFileName = "brambling-rasteriser.so";
inline constexpr const char* kRasteriserEntryName = "BramblingRasteriser";

// One 720 x 480 surface (TextSurface's pixels and fonts).
class TextSurfaceBackend {
 public:
  virtual ~TextSurfaceBackend() = default;
  // The surface's words 0xffRRGGBB, top row first, WordsPerRow() apart;
  // the same memory for the surface's life.
  virtual uint32_t* Pixels() = 0;
  virtual std::ptrdiff_t WordsPerRow() const = 0;
  // family as FontFamilyFor gives it.
  virtual void SetFont(const std::string& family, int cellHeight, bool italic, bool underline) = 0;
  virtual bool HasFont() const = 0;
  virtual TextSurface::CellMetrics CurrentCell() const = 0;
  virtual int LineAdvance(std::string_view utf8) const = 0;
  virtual void DrawTextLine(std::string_view utf8, int x, int y, uint32_t rgb, const SurfaceRect& clip) = 0;
  virtual void SetLineCache(bool on) = 0;
};

// A picture for a PNG file: rows of bytesPerLine bytes, three bytes R, G, B
// or one grey byte a pixel. Dots per metre 0: Qt's own default.
struct PngPicture {
  enum class Pixels { Rgb24, Grey8 };
  const uint8_t* rows = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t bytesPerLine = 0;
  Pixels pixels = Pixels::Rgb24;
  int dotsPerMetreX = 0;
  int dotsPerMetreY = 0;
};

class RasteriserBackend {
 public:
  // Whether a Qt GUI application exists (made here or by the program).
  virtual bool HasApplication() const = 0;
  // Makes one on the platform the environment names; once.
  virtual void MakeApplication() = 0;
  virtual void PrepareFontDatabase() = 0;
  virtual std::unique_ptr<TextSurfaceBackend> NewSurface() = 0;
  // The PNG file's bytes; false when Qt cannot write them.
  virtual bool EncodePng(const PngPicture& picture, std::string& bytes) = 0;

 protected:
  ~RasteriserBackend() = default;
};

// The module's one exported entry.
using RasteriserEntry = RasteriserBackend* (*)();

// A program that links the Qt side registers it before main (see
// text_module/linked_rasteriser.cpp); otherwise the module is loaded.
void RegisterLinkedRasteriser(RasteriserBackend& backend);

// The Qt side, loaded when first asked for. A module that cannot be loaded
// ends the process with exit status 1 and "brambling: the text rasteriser
// cannot be started: WHY" (an installation without it: nothing has been
// written yet where the commands first ask).
RasteriserBackend& Rasteriser();

// Begins loading the module on a thread of its own, so that a command that
// will draw text has it by then without waiting (the loading's mappings also
// stay out of the way of the work that follows). Rasteriser() waits for it.
// Sets what PrepareGuiEnvironment sets first: call it while no other thread
// reads the environment.
void StartRasteriser();

// The PNG file's bytes through the Qt side; false when it cannot make them.
bool EncodePng(const PngPicture& picture, std::string& bytes);

}  // namespace brambling

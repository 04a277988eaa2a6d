#include "platform/text_module/qt_rasteriser.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace brambling {

namespace {

QString ToQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QColor ToQColor(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The pixels a line of text sets, as runs relative to its cell's top-left
// corner. Glyphs are drawn without smoothing at whole-pixel positions, so
// the pixels a line sets only move with the line: drawn once, a line is
// then placed anywhere by copying its runs.
struct LineMask {
  struct Run {
    int dy, dx, length;
  };
  std::vector<Run> runs;
};

// A font by (family, cell height, italic, underline).
using FontKey = std::tuple<std::string, int, bool, bool>;

// What fitting a font's cell found: the QFont settings it ends with and the
// ascent there.
struct FittedFont {
  int pixelSize = 1;
  std::optional<int> stretch;  // none: left as made
  int ascent = 0;
};

// What every surface of the process may share, as it comes out the same on
// any thread: the fitted fonts and the lines drawn. Qt keeps its font
// engines per thread, so a surface on another thread would otherwise fit
// each font again (a font engine for every size tried) and draw each line
// again.
class SharedText {
 public:
  static constexpr std::size_t kMaxLines = 4096;

  std::optional<FittedFont> Fitted(const FontKey& key) {
    std::lock_guard lock(mutex_);
    auto it = fitted_.find(key);
    if (it == fitted_.end()) return std::nullopt;
    return it->second;
  }
  void KeepFitted(const FontKey& key, const FittedFont& fitted) {
    std::lock_guard lock(mutex_);
    fitted_.emplace(key, fitted);
  }

  std::shared_ptr<const LineMask> Line(const FontKey& font, std::string_view utf8) {
    std::lock_guard lock(mutex_);
    auto it = lines_.find(std::make_pair(font, std::string(utf8)));
    return it == lines_.end() ? nullptr : it->second;
  }
  std::shared_ptr<const LineMask> KeepLine(const FontKey& font, std::string_view utf8, LineMask mask) {
    auto kept = std::make_shared<const LineMask>(std::move(mask));
    std::lock_guard lock(mutex_);
    if (lines_.size() >= kMaxLines) lines_.clear();
    return lines_.emplace(std::make_pair(font, std::string(utf8)), kept).first->second;
  }

 private:
  std::mutex mutex_;
  std::map<FontKey, FittedFont> fitted_;
  std::map<std::pair<FontKey, std::string>, std::shared_ptr<const LineMask>> lines_;
};

SharedText& Shared() {
  static SharedText* const shared = new SharedText;  // surfaces of any thread use it to the end
  return *shared;
}

class QtTextSurface final : public TextSurfaceBackend {
 public:
  QtTextSurface() {
    image_.fill(Qt::black);
    painter_.begin(&image_);
    Prepare(painter_);
  }
  ~QtTextSurface() override { painter_.end(); }

  uint32_t* Pixels() override { return reinterpret_cast<uint32_t*>(image_.bits()); }
  std::ptrdiff_t WordsPerRow() const override { return image_.bytesPerLine() / 4; }

  void SetFont(const std::string& family, int cellHeight, bool italic, bool underline) override {
    current_ = &Load(family, cellHeight, italic, underline);
  }
  bool HasFont() const override { return current_ != nullptr; }

  TextSurface::CellMetrics CurrentCell() const override {
    if (current_ == nullptr) return {};
    const QFontMetrics metrics(current_->font);
    return {metrics.ascent(), metrics.descent(), metrics.averageCharWidth()};
  }

  int LineAdvance(std::string_view utf8) const override {
    if (current_ == nullptr) return 0;
    return QFontMetrics(current_->font).horizontalAdvance(ToQString(utf8));
  }

  void DrawTextLine(std::string_view utf8, int x, int y, uint32_t rgb, const SurfaceRect& clip) override {
    if (lineCache_ && current_->copyable)
      DrawCached(utf8, x, y, rgb, clip);
    else
      DrawDirect(utf8, x, y, rgb, clip);
  }

  void SetLineCache(bool on) override { lineCache_ = on; }

 private:
  struct LoadedFont {
    FontKey key;
    QFont font;
    int ascent = 0;
    int cellHeight = 1;
    bool copyable = true;  // lines may be drawn once and copied
  };

  // Only glyphs Qt draws from its glyph bitmaps (pixel sizes below 64)
  // set the same pixels wherever they are placed; larger ones are filled
  // as outlines, which a shear or stretch can round differently at
  // another position, so their lines are drawn directly.
  static constexpr int kLargestCopiedPixelSize = 63;

  static void Prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
  }

  // The size is the height of the character cell (ascent + descent), not
  // of the em square: the largest pixel size whose cell fits into it. The
  // glyphs are then stretched so that the average character width is half
  // the size.
  static std::optional<int> FitCell(QFont& font, int size) {
    auto cellAt = [&font](int pixels) {
      font.setPixelSize(pixels);
      const QFontMetrics metrics(font);
      return metrics.ascent() + metrics.descent();
    };
    const int natural = cellAt(size);
    int pixels = size;
    if (natural > 0 && natural != size) {
      pixels = std::clamp(static_cast<int>(int64_t{size} * size / natural), 1, 4 * size);
      while (pixels > 1 && cellAt(pixels) > size) --pixels;
      while (pixels < 4 * size && cellAt(pixels + 1) <= size) ++pixels;
    }
    font.setPixelSize(pixels);

    const int wantedWidth = size / 2;
    const int width = QFontMetrics(font).averageCharWidth();
    if (wantedWidth <= 0 || width <= 0 || width == wantedWidth) return std::nullopt;
    auto widthAt = [&font](int stretch) {
      font.setStretch(stretch);
      return QFontMetrics(font).averageCharWidth();
    };
    constexpr int kMaxStretch = 4000;  // QFont's range is 1 .. 4000
    int stretch = std::clamp((200 * wantedWidth + width) / (2 * width), 1, kMaxStretch);
    for (int step = 0; step < 8; ++step) {
      const int got = widthAt(stretch);
      if (got == wantedWidth) break;
      stretch = std::clamp(stretch + (got < wantedWidth ? 1 : -1), 1, kMaxStretch);
    }
    font.setStretch(stretch);
    return stretch;
  }

  LoadedFont& Load(const std::string& family, int cellHeight, bool italic, bool underline) {
    FontKey key = std::make_tuple(family, cellHeight, italic, underline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    QFont font;
    font.setFamily(QString::fromStdString(family));
    font.setPixelSize(cellHeight);
    font.setFixedPitch(true);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    std::optional<FittedFont> fitted = Shared().Fitted(key);
    if (fitted) {
      font.setPixelSize(fitted->pixelSize);
      if (fitted->stretch) font.setStretch(*fitted->stretch);
    } else {
      fitted.emplace();
      fitted->stretch = FitCell(font, cellHeight);
      fitted->pixelSize = font.pixelSize();
      fitted->ascent = QFontMetrics(font).ascent();
      Shared().KeepFitted(key, *fitted);
    }
    LoadedFont& loaded = fonts_[key];
    loaded.key = std::move(key);
    loaded.font = font;
    loaded.ascent = fitted->ascent;
    loaded.cellHeight = cellHeight;
    loaded.copyable = fitted->pixelSize <= kLargestCopiedPixelSize;
    return loaded;
  }

  // Draws the line once on a transparent image with room on every side and
  // records the pixels it set.
  std::shared_ptr<const LineMask> Mask(const LoadedFont& font, std::string_view utf8) {
    if (std::shared_ptr<const LineMask> known = Shared().Line(font.key, utf8)) return known;
    const QString text = ToQString(utf8);
    const int s = font.cellHeight;
    const int pad = s + 8;
    const int advance = QFontMetrics(font.font).horizontalAdvance(text);
    QImage scratch(std::max(advance, 0) + 3 * pad, 3 * pad, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
      QPainter p(&scratch);
      Prepare(p);
      p.setFont(font.font);
      p.setPen(QColor(255, 255, 255));
      p.drawText(QPoint(pad, pad + font.ascent), text);
    }
    LineMask mask;
    for (int row = 0; row < scratch.height(); ++row) {
      const auto* px = reinterpret_cast<const uint32_t*>(scratch.constScanLine(row));
      for (int col = 0; col < scratch.width();) {
        if ((px[col] >> 24) == 0) {
          ++col;
          continue;
        }
        const int start = col;
        while (col < scratch.width() && (px[col] >> 24) != 0) ++col;
        mask.runs.push_back({row - pad, start - pad, col - start});
      }
    }
    return Shared().KeepLine(font.key, utf8, std::move(mask));
  }

  void DrawDirect(std::string_view utf8, int x, int y, uint32_t rgb, const SurfaceRect& clip) {
    if (painterFont_ != current_) {
      painter_.setFont(current_->font);
      painterFont_ = current_;
    }
    painter_.setClipRect(QRect(clip.x, clip.y, clip.width, clip.height));
    painter_.setPen(ToQColor(rgb));
    painter_.drawText(QPoint(x, y + current_->ascent), ToQString(utf8));
  }

  void DrawCached(std::string_view utf8, int x, int y, uint32_t rgb, const SurfaceRect& clip) {
    const std::shared_ptr<const LineMask> mask = Mask(*current_, utf8);
    const int64_t left = std::max(clip.x, 0);
    const int64_t top = std::max(clip.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{clip.x} + clip.width, TextSurface::kWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{clip.y} + clip.height, TextSurface::kHeight);
    const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
    for (const LineMask::Run& run : mask->runs) {
      const int64_t py = int64_t{y} + run.dy;
      if (py < top || py >= bottom) continue;
      const int64_t x0 = std::max<int64_t>(int64_t{x} + run.dx, left);
      const int64_t x1 = std::min<int64_t>(int64_t{x} + run.dx + run.length, right);
      if (x0 >= x1) continue;
      auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(static_cast<int>(py)));
      std::fill(row + x0, row + x1, pixel);
    }
  }

  QImage image_{TextSurface::kWidth, TextSurface::kHeight, QImage::Format_RGB32};
  QPainter painter_;
  // Fonts by (family, cell height, italic, underline), made once each.
  std::map<FontKey, LoadedFont> fonts_;
  LoadedFont* current_ = nullptr;
  const LoadedFont* painterFont_ = nullptr;
  bool lineCache_ = true;
};

class QtRasteriserBackend final : public RasteriserBackend {
 public:
  bool HasApplication() const override {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  }

  void MakeApplication() override {
    // The application object lives for the rest of the process, as Qt wants.
    static int argc = 1;
    static char name[] = "brambling";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
  }

  void PrepareFontDatabase() override { (void)QFontDatabase::families(); }

  std::unique_ptr<TextSurfaceBackend> NewSurface() override { return std::make_unique<QtTextSurface>(); }

  bool EncodePng(const PngPicture& picture, std::string& bytes) override {
    const QImage image(picture.rows, picture.width, picture.height, static_cast<qsizetype>(picture.bytesPerLine),
                       picture.pixels == PngPicture::Pixels::Rgb24 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    QImage placed = image;
    if (picture.dotsPerMetreX > 0) placed.setDotsPerMeterX(picture.dotsPerMetreX);
    if (picture.dotsPerMetreY > 0) placed.setDotsPerMeterY(picture.dotsPerMetreY);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!placed.save(&buffer, "PNG")) return false;
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
  }
};

}  // namespace

RasteriserBackend& QtRasteriser() {
  static QtRasteriserBackend backend;
  return backend;
}

}  // namespace brambling

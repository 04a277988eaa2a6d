#include "platform/text_rasteriser.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/host_paths.h"
#include "platform/runtime_folder.h"

namespace brambling {

namespace {

// Face names of the font list (CP932) and the faces that stand for them.
struct FaceMapping {
  const char* cp932;
  const char* family;
};
constexpr FaceMapping kFaceMappings[] = {
    {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "IPAMincho"},                           // ＭＳ 明朝
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAGothic"},           // ＭＳ ゴシック
    {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "IPAPMincho"},                  // ＭＳ Ｐ明朝
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAPGothic"},  // ＭＳ Ｐゴシック
};

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// CP932 text to UTF-16. A text with bytes CP932 cannot map is converted
// character by character and the unmappable characters are left out.
QString ToQString(std::string_view cp932) {
  if (auto utf8 = Cp932ToUtf8(cp932)) return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
  QString result;
  std::size_t i = 0;
  while (i < cp932.size()) {
    std::size_t n = (IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) ? 2 : 1;
    if (auto utf8 = Cp932ToUtf8(cp932.substr(i, n)))
      result += QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
    i += n;
  }
  return result;
}

QColor ToQColor(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

void PrepareGuiEnvironment() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureRuntimeFolder();
}

void EnsureGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return;
  PrepareGuiEnvironment();
  // The application object lives for the rest of the process, as Qt wants.
  static int argc = 1;
  static char name[] = "brambling";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

void PrepareFontDatabase() { (void)QFontDatabase::families(); }

std::string FontFamilyFor(std::string_view faceNameCp932) {
  for (const FaceMapping& m : kFaceMappings)
    if (faceNameCp932 == m.cp932) return m.family;
  if (auto utf8 = Cp932ToUtf8(faceNameCp932)) return *utf8;
  return {};
}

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

struct TextSurface::Impl {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  QPainter painter;

  struct LoadedFont {
    QFont font;
    int ascent = 0;
    int cellHeight = 1;
    bool copyable = true;                             // lines may be drawn once and copied
    std::unordered_map<std::string, LineMask> lines;  // by CP932 text
  };
  // Fonts by (face name, cell height, italic, underline), made once each.
  std::map<std::tuple<std::string, int, bool, bool>, LoadedFont> fonts;
  LoadedFont* current = nullptr;
  const LoadedFont* painterFont = nullptr;
  bool lineCache = true;
  std::size_t cachedLines = 0;

  // Only glyphs Qt draws from its glyph bitmaps (pixel sizes below 64)
  // set the same pixels wherever they are placed; larger ones are filled
  // as outlines, which a shear or stretch can round differently at
  // another position, so their lines are drawn directly.
  static constexpr int kLargestCopiedPixelSize = 63;
  static constexpr std::size_t kMaxCachedLines = 4096;

  Impl() {
    image.fill(Qt::black);
    painter.begin(&image);
    Prepare(painter);
  }
  ~Impl() { painter.end(); }

  static void Prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
  }

  // The size is the height of the character cell (ascent + descent), not
  // of the em square: the largest pixel size whose cell fits into it. The
  // glyphs are then stretched so that the average character width is half
  // the size.
  static void FitCell(QFont& font, int size) {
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
    if (wantedWidth <= 0 || width <= 0 || width == wantedWidth) return;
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
  }

  LoadedFont& Load(const TextFont& wanted) {
    auto key = std::make_tuple(wanted.faceName, wanted.cellHeight, wanted.italic, wanted.underline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    QFont font;
    font.setFamily(QString::fromStdString(FontFamilyFor(wanted.faceName)));
    font.setPixelSize(wanted.cellHeight);
    font.setFixedPitch(true);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    font.setStrikeOut(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    FitCell(font, wanted.cellHeight);
    LoadedFont& loaded = fonts[key];
    loaded.font = font;
    loaded.ascent = QFontMetrics(font).ascent();
    loaded.cellHeight = wanted.cellHeight;
    loaded.copyable = font.pixelSize() <= kLargestCopiedPixelSize;
    return loaded;
  }

  // Draws the line once on a transparent image with room on every side and
  // records the pixels it set.
  const LineMask& Mask(LoadedFont& font, std::string_view cp932) {
    auto it = font.lines.find(std::string(cp932));
    if (it != font.lines.end()) return it->second;
    if (cachedLines >= kMaxCachedLines) {
      for (auto& [key, f] : fonts) f.lines.clear();
      cachedLines = 0;
    }
    const QString text = ToQString(cp932);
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
    ++cachedLines;
    return font.lines.emplace(std::string(cp932), std::move(mask)).first->second;
  }

  void DrawDirect(std::string_view cp932, int x, int y, uint32_t rgb, const SurfaceRect& clip) {
    if (painterFont != current) {
      painter.setFont(current->font);
      painterFont = current;
    }
    painter.setClipRect(QRect(clip.x, clip.y, clip.width, clip.height));
    painter.setPen(ToQColor(rgb));
    painter.drawText(QPoint(x, y + current->ascent), ToQString(cp932));
  }

  void DrawCached(std::string_view cp932, int x, int y, uint32_t rgb, const SurfaceRect& clip) {
    const LineMask& mask = Mask(*current, cp932);
    const int64_t left = std::max(clip.x, 0);
    const int64_t top = std::max(clip.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{clip.x} + clip.width, kWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{clip.y} + clip.height, kHeight);
    const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
    for (const LineMask::Run& run : mask.runs) {
      const int64_t py = int64_t{y} + run.dy;
      if (py < top || py >= bottom) continue;
      const int64_t x0 = std::max<int64_t>(int64_t{x} + run.dx, left);
      const int64_t x1 = std::min<int64_t>(int64_t{x} + run.dx + run.length, right);
      if (x0 >= x1) continue;
      auto* row = reinterpret_cast<uint32_t*>(image.scanLine(static_cast<int>(py)));
      std::fill(row + x0, row + x1, pixel);
    }
  }
};

TextSurface::TextSurface() {
  EnsureGuiApplication();
  impl_ = std::make_unique<Impl>();
}

TextSurface::~TextSurface() = default;

void TextSurface::FillRect(const SurfaceRect& rect, uint32_t rgb) {
  int x0 = std::max(rect.x, 0);
  int y0 = std::max(rect.y, 0);
  int x1 = std::min(static_cast<int64_t>(rect.x) + rect.width, int64_t{kWidth});
  int y1 = std::min(static_cast<int64_t>(rect.y) + rect.height, int64_t{kHeight});
  const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(impl_->image.scanLine(y));
    std::fill(row + x0, row + std::max(x0, x1), pixel);
  }
}

void TextSurface::SetFont(const TextFont& font) {
  TextFont wanted = font;
  wanted.cellHeight = std::max(wanted.cellHeight, 1);
  impl_->current = &impl_->Load(wanted);
}

TextSurface::CellMetrics TextSurface::CurrentCell() const {
  if (impl_->current == nullptr) return {};
  const QFontMetrics metrics(impl_->current->font);
  return {metrics.ascent(), metrics.descent(), metrics.averageCharWidth()};
}

int TextSurface::LineAdvance(std::string_view cp932) const {
  if (cp932.empty()) return 0;
  if (impl_->current == nullptr) return 0;
  return QFontMetrics(impl_->current->font).horizontalAdvance(ToQString(cp932));
}

void TextSurface::DrawTextLine(std::string_view cp932, int x, int y, uint32_t rgb, const SurfaceRect& clip) {
  if (cp932.empty() || clip.width <= 0 || clip.height <= 0) return;
  if (impl_->current == nullptr) SetFont(TextFont{});
  if (impl_->lineCache && impl_->current->copyable)
    impl_->DrawCached(cp932, x, y, rgb, clip);
  else
    impl_->DrawDirect(cp932, x, y, rgb, clip);
}

void TextSurface::SetLineCache(bool on) { impl_->lineCache = on; }

const uint32_t* TextSurface::Row(int y) const {
  return reinterpret_cast<const uint32_t*>(impl_->image.constScanLine(y));
}

std::ptrdiff_t TextSurface::WordsPerRow() const { return impl_->image.bytesPerLine() / 4; }

}  // namespace brambling

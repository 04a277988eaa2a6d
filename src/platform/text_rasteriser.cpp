#include "platform/text_rasteriser.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/host_paths.h"

namespace brambling {

namespace {

// Face names of the font list (CP932) and the faces that stand for them.
struct FaceMapping {
  const char* cp932;
  const char* family;
};
constexpr FaceMapping kFaceMappings[] = {
    {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "IPAMincho"},                                  // ＭＳ 明朝
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAGothic"},                  // ＭＳ ゴシック
    {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "IPAPMincho"},                          // ＭＳ Ｐ明朝
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAPGothic"},          // ＭＳ Ｐゴシック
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

void EnsureGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The application object lives for the rest of the process, as Qt wants.
  static int argc = 1;
  static char name[] = "brambling";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

std::string FontFamilyFor(std::string_view faceNameCp932) {
  for (const FaceMapping& m : kFaceMappings)
    if (faceNameCp932 == m.cp932) return m.family;
  if (auto utf8 = Cp932ToUtf8(faceNameCp932)) return *utf8;
  return {};
}

struct TextSurface::Impl {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  QPainter painter;

  struct LoadedFont {
    QFont font;
    int ascent = 0;
  };
  // Fonts by (face name, cell height, italic, underline), made once each.
  std::map<std::tuple<std::string, int, bool, bool>, LoadedFont> fonts;
  const LoadedFont* current = nullptr;

  Impl() {
    image.fill(Qt::black);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setBackgroundMode(Qt::TransparentMode);
  }
  ~Impl() { painter.end(); }

  const LoadedFont& Load(const TextFont& spec) {
    auto key = std::make_tuple(spec.faceName, spec.cellHeight, spec.italic, spec.underline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    QFont font;
    font.setFamily(QString::fromStdString(FontFamilyFor(spec.faceName)));
    font.setPixelSize(spec.cellHeight);
    font.setFixedPitch(true);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    LoadedFont loaded{font, QFontMetrics(font).ascent()};
    return fonts.emplace(key, loaded).first->second;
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
  TextFont spec = font;
  spec.cellHeight = std::max(spec.cellHeight, 1);
  impl_->current = &impl_->Load(spec);
  impl_->painter.setFont(impl_->current->font);
}

void TextSurface::DrawTextLine(std::string_view cp932, int x, int y, uint32_t rgb, const SurfaceRect& clip) {
  if (cp932.empty() || clip.width <= 0 || clip.height <= 0) return;
  if (impl_->current == nullptr) SetFont(TextFont{});
  QPainter& painter = impl_->painter;
  painter.setClipRect(QRect(clip.x, clip.y, clip.width, clip.height));
  painter.setPen(ToQColor(rgb));
  painter.drawText(QPoint(x, y + impl_->current->ascent), ToQString(cp932));
}

const uint32_t* TextSurface::Row(int y) const {
  return reinterpret_cast<const uint32_t*>(impl_->image.constScanLine(y));
}

std::ptrdiff_t TextSurface::WordsPerRow() const { return impl_->image.bytesPerLine() / 4; }

}  // namespace brambling

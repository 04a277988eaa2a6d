#include "ui/preview/preview_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace brambling {

PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent) {
  setObjectName("previewPicture");
  setMouseTracking(true);
  setFixedSize(640, 480);
  image_ = QImage(720, 480, QImage::Format_RGB888);
  image_.fill(Qt::black);
}

void PreviewPicture::Show(const ShownPicture& picture, SampleRange range) {
  if (picture.width <= 0 || picture.height <= 0) return;
  const std::vector<uint8_t> rgb = ToRgb(picture, range);
  if (image_.width() != picture.width || image_.height() != picture.height)
    image_ = QImage(picture.width, picture.height, QImage::Format_RGB888);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(image_.scanLine(y), rgb.data() + static_cast<std::size_t>(y) * picture.width * 3,
                static_cast<std::size_t>(picture.width) * 3);
  const QSize shown(picture.DisplayWidth(), picture.height);
  if (size() != shown) setFixedSize(shown);
  update();
}

QPoint PreviewPicture::FramePoint(QPoint p) const {
  const int x = std::clamp(p.x() * image_.width() / std::max(width(), 1), 0, image_.width() - 1);
  const int y = std::clamp(p.y() * image_.height() / std::max(height(), 1), 0, image_.height() - 1);
  return {x, y};
}

QPoint PreviewPicture::WidgetPoint(int x, int y) const {
  // The middle of the widget pixels that show frame pixel (x, y).
  return {((2 * x + 1) * width()) / (2 * image_.width()), ((2 * y + 1) * height()) / (2 * image_.height())};
}

void PreviewPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), image_);
}

void PreviewPicture::mouseMoveEvent(QMouseEvent* event) {
  const QPoint f = FramePoint(event->position().toPoint());
  if (onPointerMoved) onPointerMoved(f.x(), f.y());
}

void PreviewPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint f = FramePoint(event->position().toPoint());
  if (onPressed) onPressed(f.x(), f.y());
}

}  // namespace brambling

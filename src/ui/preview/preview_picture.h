// The picture of the disc preview, painted at its display aspect: 480 (or
// 576) lines 1:1, the 720 stored columns drawn 640 or 853 wide. The pointer
// is reported in frame pixels: moving over the picture, and pressing.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "playback/playback_state.h"

namespace brambling {

class PreviewPicture : public QWidget {
 public:
  explicit PreviewPicture(QWidget* parent = nullptr);

  void Show(const ShownPicture& picture, SampleRange range);
  const QImage& image() const { return image_; }
  // Frame pixel under a point of the widget.
  QPoint FramePoint(QPoint widgetPoint) const;
  // Widget point that shows frame pixel (x, y).
  QPoint WidgetPoint(int x, int y) const;

  std::function<void(int x, int y)> onPointerMoved;
  std::function<void(int x, int y)> onPressed;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage image_;  // the stored picture, 720 wide
};

}  // namespace brambling

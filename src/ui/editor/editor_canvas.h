// The editor canvas: the page as the renderer draws it, unscaled, at client
// (10, 10) of the editor window. Every paint runs the repaint plan of the
// editor's level first; the rubber band of a drag and the outline of the
// selected item are drawn over the last picture, never into it, without
// rendering the page again. With the focus, the arrow keys move the
// selected item (Shift: by 10) and Delete deletes it. Mouse actions go to the
// MenuEditor in client coordinates; a right click pops up the context menu
// it gives.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "base/frame_buffers.h"
#include "edit/canvas_painter.h"
#include "edit/drag_session.h"
#include "edit/menu_editor.h"

namespace brambling {

// The raster (blue-green-red, rows bottom-up) as a top-down RGB32 image.
QImage ImageOfRaster(const PageRaster& raster);

// An inverting 1-pixel outline of box (client coordinates) over image, whose
// top-left pixel lies at clientOrigin: every pixel of the outline inverted,
// or, dotted, every other one (those with an even x + y).
void InvertOutline(QImage& image, QPoint clientOrigin, const ClientBox& box, bool dotted);

class EditorCanvas : public QWidget {
 public:
  EditorCanvas(QWidget* parent, MenuEditor& editor, const Project& project, const HostContext& host,
               const JpegModule* jpeg);

  // The picture last painted (the renderer's raster, without the band).
  const QImage& picture() const { return picture_; }
  const CanvasPainter& painter() const { return painter_; }
  // How many paints ran the renderer.
  int renders() const { return renders_; }

  // The status text under the pointer changes (empty when it leaves).
  std::function<void(const std::string&)> onStatusText;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ClientPoint ClientOf(const QPointF& local) const;
  void RenderIfDue();
  void ShowBand(const std::optional<RubberBand>& band);
  void ShowSelection();
  void PopUpContextMenu(ClientPoint point, Modifiers modifiers, const QPoint& globalPosition);

  MenuEditor& editor_;
  const Project& project_;
  CanvasPainter painter_;
  QImage picture_;
  std::optional<RubberBand> band_;      // the band last drawn
  std::optional<ClientBox> selection_;  // the selection outline last drawn
  int renders_ = 0;
};

}  // namespace brambling

#include "ui/editor/editor_canvas.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <vector>

#include "edit/hit_testing.h"

namespace brambling {

namespace {

Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
  return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}

// The outline's pixels in canvas coordinates: top and bottom rows, left and
// right columns, as thin rectangles (an empty box still shows one pixel).
std::vector<QRect> OutlineRects(const ClientBox& box) {
  const int left = box.left - kCanvasLeft;
  const int top = box.top - kCanvasTop;
  const int width = std::max(1, box.width());
  const int height = std::max(1, box.height());
  return {QRect(left, top, width, 1), QRect(left, top + height - 1, width, 1), QRect(left, top, 1, height),
          QRect(left + width - 1, top, 1, height)};
}

QRegion OutlineRegion(const std::optional<RubberBand>& band) {
  QRegion region;
  if (band)
    for (const QRect& rect : OutlineRects(band->box)) region += rect;
  return region;
}

Qt::CursorShape CursorOf(int handle, DragRight right) {
  if (right == DragRight::Refused) return Qt::ArrowCursor;
  if (right == DragRight::MoveOnly) return Qt::SizeAllCursor;
  switch (handle) {
    case kHandleLeft:
    case kHandleRight: return Qt::SizeHorCursor;
    case kHandleTop:
    case kHandleBottom: return Qt::SizeVerCursor;
    case kHandleTopLeft:
    case kHandleBottomRight: return Qt::SizeFDiagCursor;
    case kHandleTopRight:
    case kHandleBottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::SizeAllCursor;
  }
}

}  // namespace

QImage ImageOfRaster(const PageRaster& raster) {
  QImage image(raster.width, raster.height, QImage::Format_RGB32);
  for (int y = 0; y < raster.height; ++y) {
    const uint8_t* from = raster.PixelAt(0, y);
    auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < raster.width; ++x, from += 3)
      to[x] = 0xFF000000u | uint32_t{from[2]} << 16 | uint32_t{from[1]} << 8 | from[0];
  }
  return image;
}

void InvertOutline(QImage& image, QPoint clientOrigin, const ClientBox& box, bool dotted) {
  const ClientBox b{box.left, box.top, box.left + std::max(1, box.width()), box.top + std::max(1, box.height())};
  auto invert = [&](int cx, int cy) {
    const int x = cx - clientOrigin.x();
    const int y = cy - clientOrigin.y();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    if (dotted && ((cx + cy) & 1) != 0) return;
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    row[x] ^= 0x00FFFFFFu;
  };
  for (int x = b.left; x < b.right; ++x) {
    invert(x, b.top);
    if (b.bottom - 1 > b.top) invert(x, b.bottom - 1);
  }
  for (int y = b.top + 1; y < b.bottom - 1; ++y) {
    invert(b.left, y);
    if (b.right - 1 > b.left) invert(b.right - 1, y);
  }
}

EditorCanvas::EditorCanvas(QWidget* parent, MenuEditor& editor, const Project& project, const HostContext& host,
                           const JpegModule* jpeg)
    : QWidget(parent), editor_(editor), project_(project), painter_(host, jpeg) {
  setObjectName("canvas");
  setFixedSize(kFrameWidth, kFrameHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  connect(&editor_, &MenuEditor::repaintRequested, this, [this] {
    if (band_ && !editor_.rubberBand()) ShowBand(std::nullopt);
    ShowSelection();
    if (editor_.repaintLevel() != RepaintLevel::Nothing) update();
  });
}

ClientPoint EditorCanvas::ClientOf(const QPointF& local) const {
  const QPoint client = mapTo(window(), local.toPoint());
  return {client.x(), client.y()};
}

void EditorCanvas::RenderIfDue() {
  if (editor_.repaintLevel() == RepaintLevel::Nothing && !picture_.isNull()) return;
  const PageRaster& display = painter_.Paint(project_, editor_.currentPage(), editor_.repaintLevel());
  if (painter_.lastPlan().renderItems || picture_.isNull()) {
    picture_ = ImageOfRaster(display);
    ++renders_;
  }
  editor_.Painted();
}

void EditorCanvas::paintEvent(QPaintEvent* event) {
  RenderIfDue();
  QPainter painter(this);
  for (const QRect& rect : event->region()) {
    if (!band_ || !OutlineRegion(band_).intersects(rect)) {
      painter.drawImage(rect.topLeft(), picture_, rect);
      continue;
    }
    // The band's pixels are the picture's own, inverted.
    QImage part = picture_.copy(rect);
    InvertOutline(part, rect.topLeft() + QPoint(kCanvasLeft, kCanvasTop), band_->box, band_->dotted);
    painter.drawImage(rect.topLeft(), part);
  }
  if (selection_) {
    // Black dashes over white: seen on every background.
    const QRect box(selection_->left - kCanvasLeft, selection_->top - kCanvasTop, std::max(1, selection_->width()),
                    std::max(1, selection_->height()));
    const QRect outline = box.adjusted(-1, -1, 0, 0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(outline);
    QPen dashes(Qt::black, 1, Qt::CustomDashLine);
    dashes.setDashPattern({3, 3});
    painter.setPen(dashes);
    painter.drawRect(outline);
  }
}

void EditorCanvas::ShowSelection() {
  const std::optional<ClientBox> box = editor_.SelectionBox();
  if (box == selection_) return;
  selection_ = box;
  update();
}

void EditorCanvas::ShowBand(const std::optional<RubberBand>& band) {
  if (band == band_) return;
  update(OutlineRegion(band_) + OutlineRegion(band));
  band_ = band;
}

void EditorCanvas::mousePressEvent(QMouseEvent* event) {
  const ClientPoint point = ClientOf(event->position());
  const Modifiers modifiers = ModifiersOf(event->modifiers());
  if (event->button() == Qt::LeftButton) {
    if (editor_.LeftButtonDown(point, modifiers)) ShowBand(editor_.rubberBand());
    ShowSelection();
  } else if (event->button() == Qt::RightButton) {
    PopUpContextMenu(point, modifiers, event->globalPosition().toPoint());
    ShowSelection();
  }
}

void EditorCanvas::mouseMoveEvent(QMouseEvent* event) {
  const ClientPoint point = ClientOf(event->position());
  if (band_) {
    ShowBand(editor_.MouseMove(point));
  } else if (!editor_.closed() && event->buttons() == Qt::NoButton) {
    const MenuPage& page = project_.pages[editor_.currentPage()];
    const Hit hit = HitTest(page, point, ModifiersOf(event->modifiers()));
    setCursor(hit.kind == ItemKind::None ? Qt::ArrowCursor
                                         : CursorOf(HandleAt(hit.box, point), DragRightOf(page, hit)));
  }
  if (onStatusText) onStatusText(editor_.StatusTextAt(point));
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  editor_.LeftButtonUp(ClientOf(event->position()), ModifiersOf(event->modifiers()));
  ShowBand(std::nullopt);
}

void EditorCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  editor_.DoubleClick(ClientOf(event->position()), ModifiersOf(event->modifiers()));
}

void EditorCanvas::leaveEvent(QEvent*) {
  if (onStatusText) onStatusText({});
}

void EditorCanvas::keyPressEvent(QKeyEvent* event) {
  const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
  switch (event->key()) {
    case Qt::Key_Left: editor_.Nudge(-step, 0); break;
    case Qt::Key_Right: editor_.Nudge(step, 0); break;
    case Qt::Key_Up: editor_.Nudge(0, -step); break;
    case Qt::Key_Down: editor_.Nudge(0, step); break;
    case Qt::Key_Delete: editor_.DeleteSelected(); break;
    default: QWidget::keyPressEvent(event); return;
  }
  ShowSelection();
}

void EditorCanvas::PopUpContextMenu(ClientPoint point, Modifiers modifiers, const QPoint& globalPosition) {
  const std::vector<MenuEntry> entries = editor_.ContextMenuAt(point, modifiers);
  if (entries.empty()) return;
  QMenu menu(this);
  menu.setObjectName("contextMenu");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].separator()) {
      menu.addSeparator();
      continue;
    }
    // The texts hold no mnemonics: an "&" stays an "&".
    QAction* action = menu.addAction(QString::fromStdString(entries[i].text).replace("&", "&&"));
    action->setData(static_cast<int>(i));
  }
  const QAction* chosen = menu.exec(globalPosition);
  if (chosen) editor_.Run(entries[chosen->data().toInt()]);
}

}  // namespace brambling

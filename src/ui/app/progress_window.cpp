/*
 * Shows a build's stage and progress bar and turns attempts to close the window into an abort
 * request. SetStage opens the window, DrawProgress stores fraction and colour for BarArea to
 * paint, and CloseProgress hides it again. Repaints and the user's input are delivered as the
 * builder calls PumpWaitingMessages, after which AbortRequested can report a cancel.
 */
#include "ui/app/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace brambling {

// Static 101: the client area the builders draw the bar into.
class BuildProgressWindow::BarArea : public QWidget {
 public:
  explicit BarArea(BuildProgressWindow* window) : QWidget(window), window_(window) { setObjectName("id101"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const ProgressBarParts parts = LayOutProgressBar(ProgressBarRect(width(), height()), window_->fraction());
    auto fillPart = [&](const ProgressRect& r, const QColor& colour) {
      if (r.right > r.left && r.bottom > r.top) painter.fillRect(r.left, r.top, r.width(), r.bottom - r.top, colour);
    };
    const ProgressRect& f = parts.frame;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Exclusive right and bottom edges: the frame's last pixels are one in.
    painter.drawRect(f.left, f.top, f.width() - 1, f.bottom - f.top - 1);
    const ProgressColour c = window_->fill();
    fillPart(parts.filled, QColor(c.red, c.green, c.blue));
    fillPart(parts.rest, Qt::white);
  }

 private:
  BuildProgressWindow* window_;
};

BuildProgressWindow::BuildProgressWindow(QWidget* mainWindow, BuildRun& run)
    : QDialog(mainWindow), run_(run), bar_(new BarArea(this)) {
  setObjectName("buildProgressWindow");
  setWindowTitle("進度表示");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  // 120 x 30 dialog units: a unit is a quarter of the average character
  // width across and an eighth of the character height down.
  const QFontMetrics metrics(font());
  // Multiplying first keeps the integer division from losing much: an average width of 7 pixels
  // gives 120 * 7 / 4 = 210, where 7 / 4 first would give 120.
  setFixedSize(120 * metrics.averageCharWidth() / 4, 30 * metrics.height() / 8);
}

void BuildProgressWindow::PumpWaitingMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

bool BuildProgressWindow::AbortRequested() const { return run_.abortRequested != 0; }

void BuildProgressWindow::DrawProgress(double fraction, ProgressColour fill) {
  fraction_ = fraction;
  fill_ = fill;
  // Only schedules a paint; the new bar appears once events are processed.
  bar_->update();
}

void BuildProgressWindow::SetStage(const char* stageTextUtf8) {
  setWindowTitle(QString::fromUtf8(stageTextUtf8));
  // Opens at the first stage; later stages find the window visible and change just the caption.
  if (!isVisible()) OpenCentred();
}

void BuildProgressWindow::OpenCentred() {
  // Clears what the previous run left behind, closing_ included, so that closing the window means
  // cancel again.
  fraction_ = 0.0;
  fill_ = kBuildProgressColour;
  closing_ = false;
  if (QWidget* main = parentWidget()) {
    const QRect frame = main->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
}

void BuildProgressWindow::CloseProgress() {
  closing_ = true;
  hide();
  setWindowTitle("進度表示");
}

// QDialog::reject is not called, as it would hide the window while the run still goes on.
void BuildProgressWindow::reject() { run_.abortRequested = 1; }

void BuildProgressWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  event->ignore();
  run_.abortRequested = 1;
}

}  // namespace brambling

/*
 * Reads the splash picture into a QImage and shows it in a frameless dialog for a fixed time. A
 * null image stands for a failure to load, and paintEvent then fills the window with the
 * background colour instead.
 */
#include "ui/app/splash_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <vector>

#include "edit/splash_picture.h"

namespace brambling {

QImage LoadSplashImage(const std::string& hostPath) {
  QFile file(QString::fromStdString(hostPath));
  if (hostPath.empty() || !file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  const SplashPicture picture =
      ReadSplashPicture({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
  if (picture.empty()) return {};
  QImage image(picture.width, picture.height, QImage::Format_Indexed8);
  QList<QRgb> table;
  // Palette entries are 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99.
  for (uint32_t colour : picture.palette) table.push_back(qRgb(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
  image.setColorTable(table);
  // Copied line by line because QImage pads each scan line to four bytes, while the picture's rows
  // follow each other without gaps: a width of 322 takes 324 bytes per line.
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                image.scanLine(y));
  return image;
}

SplashWindow::SplashWindow(QWidget* parent, QImage picture) : QDialog(parent), picture_(std::move(picture)) {
  setObjectName("splashWindow");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setFixedSize(kSplashWidth, kSplashHeight);
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull())
    painter.fillRect(rect(), palette().window());
  else
    painter.drawImage(rect(), picture_);
}

void ShowSplash(const QImage& picture) {
  SplashWindow splash(nullptr, picture);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    splash.move(screen->availableGeometry().center() - QPoint(kSplashWidth / 2, kSplashHeight / 2));
  // With the splash as context the timer is dropped when it is destroyed, so after an early Esc
  // nothing fires on a dead dialog.
  QTimer::singleShot(kSplashMilliseconds, &splash, &QDialog::accept);
  splash.exec();
}

}  // namespace brambling

// The splash: a borderless 320 x 200 window showing LOGO.BMP stretched,
// closed by a 2,000 ms timer (or Esc). A missing or unsuitable file leaves
// it empty.
#pragma once

#include <QDialog>
#include <QImage>
#include <string>

namespace brambling {

inline constexpr int kSplashMilliseconds = 2000;

// The picture of LOGO.BMP at hostPath; a null image when it cannot be shown.
QImage LoadSplashImage(const std::string& hostPath);

class SplashWindow : public QDialog {
 public:
  SplashWindow(QWidget* parent, QImage picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

// Shows the splash modally for kSplashMilliseconds, centred on the screen.
void ShowSplash(const QImage& picture);

}  // namespace brambling

// "進度表示": the small window a build runs under. It is the builders'
// BuildHost: it lets queued input through (processEvents), shows the stage
// as its caption and draws the bar; its cancel command (the close box or
// Esc) only sets the run's abort request. It appears centred over the main
// window when the run shows its first stage and goes away when the run ends.
#pragma once

#include <QDialog>

#include "base/build_host.h"
#include "disc/build_run.h"

class QCloseEvent;
class QWidget;

namespace brambling {

class BuildProgressWindow : public QDialog, public BuildHost {
 public:
  explicit BuildProgressWindow(QWidget* mainWindow, BuildRun& run);

  void PumpWaitingMessages() override;
  bool AbortRequested() const override;
  void DrawProgress(double fraction, ProgressColour fill) override;
  void SetStage(const char* stageTextUtf8) override;
  void CloseProgress() override;

  // The bar as last drawn (for the paint and for tests).
  double fraction() const { return fraction_; }
  ProgressColour fill() const { return fill_; }

  // The cancel command: the abort request, nothing else.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class BarArea;
  void OpenCentred();

  BuildRun& run_;
  BarArea* bar_;
  double fraction_ = 0.0;
  ProgressColour fill_ = kBuildProgressColour;
  bool closing_ = false;
};

}  // namespace brambling

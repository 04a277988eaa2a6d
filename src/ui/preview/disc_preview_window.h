// "ディスクのプレビュー": a built disc (any VIDEO_TS folder) played as a
// player plays it, by the preview engine. The picture at its aspect, a
// remote (arrows, enter, menu, title menu, previous and next chapter,
// stop), the keyboard (arrows, Enter, M, T, Page Up, Page Down, S) and the
// pointer (hover selects the button under it, a click activates it); titles
// play at their speed, driven by a timer; a status line says where playback
// is, which button is selected and the command just carried out.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "base/message_sink.h"
#include "preview/disc_preview.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace brambling {

class PreviewPicture;

// Opens the preview window of the folder (non-modal, deleted when closed);
// a folder that cannot be played gets an error message instead.
void OpenDiscPreview(QWidget* parent, const QString& videoTsHostPath);
// The same, with the message shown through messages; the window, or null.
class DiscPreviewWindow;
DiscPreviewWindow* OpenDiscPreview(QWidget* parent, const QString& videoTsHostPath, MessageSink& messages);

// The status line: where playback is, the button, the last action.
QString PreviewStatusText(const PlaybackState& state, const QString& lastAction);
// What a key or the pointer did, for the status line.
QString PreviewActionText(const KeyOutcome& outcome);

class DiscPreviewWindow : public QWidget {
 public:
  DiscPreviewWindow(std::unique_ptr<DiscPreview> engine, const QString& folder, QWidget* parent = nullptr);
  ~DiscPreviewWindow() override;

  const PlaybackState& state() const { return engine_->state(); }
  // Waiting for the user: at an endless still, or playback has ended.
  bool Resting() const { return resting_; }
  QString StatusText() const;
  PreviewPicture* picture() const { return picture_; }

  void OnRemote(RemoteKey key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Play();
  void OnTick();
  void OnStillRunOut();
  void OnPointer(int x, int y, bool press);
  void After(const KeyOutcome& outcome, bool resumes);
  void ShowPicture();
  void UpdateStatus();

  std::unique_ptr<DiscPreview> engine_;
  PreviewPicture* picture_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer clock_;
  QTimer stillTimer_;
  QElapsedTimer playing_;
  long picturesShown_ = 0;
  bool resting_ = false;
  QString lastAction_;
};

}  // namespace brambling

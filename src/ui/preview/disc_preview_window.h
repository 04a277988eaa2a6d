// "ディスクのプレビュー": a built disc (any VIDEO_TS folder) played as a
// player plays it, by the preview engine in the preview helper process. The
// picture at its aspect, a remote (arrows, enter, menu, title menu,
// previous and next chapter, stop), the keyboard (arrows, Enter, M, T,
// Page Up, Page Down, S) and the pointer (hover selects the button under
// it, a click activates it); titles play at their speed, driven by a timer;
// a status line says where playback is, which button is selected and the
// command just carried out.
//
// When playback has ended (stopped, or the helper failed on the disc) the
// status says so and why, and any key, a click or "最初から再生" plays the
// disc again from First Play in a new helper.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "base/message_sink.h"
#include "preview_client/preview_session.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace brambling {

class PreviewPicture;

// The window's session: a helper that stops answering holds the window
// for at most 5 s before it is killed (the command line waits 10 s).
PreviewSessionOptions WindowPreviewOptions();

// Opens the preview window of the folder (non-modal, deleted when closed);
// a folder that cannot be played gets an error message instead.
void OpenDiscPreview(QWidget* parent, const QString& videoTsHostPath);
// The same, with the message shown through messages; the window, or null.
class DiscPreviewWindow;
DiscPreviewWindow* OpenDiscPreview(QWidget* parent, const QString& videoTsHostPath, MessageSink& messages,
                                   const PreviewSessionOptions& options = WindowPreviewOptions());

// The status line: where playback is, the button, the last action.
QString PreviewStatusText(const PlaybackState& state, const QString& lastAction);
// What a key or the pointer did, for the status line.
QString PreviewActionText(const KeyOutcome& outcome);
// Why a preview could not open or go on, in a sentence ("… は存在しません.").
QString PreviewFailureText(PreviewFailure failure, const QString& folder, const std::string& detail);

class DiscPreviewWindow : public QWidget {
 public:
  DiscPreviewWindow(std::unique_ptr<PreviewSession> engine, const QString& folder, QWidget* parent = nullptr,
                    const PreviewSessionOptions& options = WindowPreviewOptions());
  ~DiscPreviewWindow() override;

  const PlaybackState& state() const { return engine_ ? engine_->state() : lastState_; }
  // Waiting for the user: at an endless still, or playback has ended.
  bool Resting() const { return resting_; }
  // Playback has ended (stopped or failed): the next key plays again.
  bool Ended() const { return ended_; }
  QString StatusText() const;
  PreviewPicture* picture() const { return picture_; }
  // The helper's process id, -1 when none runs.
  int HelperProcessId() const { return engine_ ? engine_->HelperProcessId() : -1; }

  void OnRemote(RemoteKey key);
  // Plays the disc again from First Play, in a new helper.
  void PlayAgain();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Play();
  void OnTick();
  void OnStillRunOut();
  void OnPointer(int x, int y, bool press);
  void After(const KeyOutcome& outcome, bool resumes);
  void EndPlayback(const QString& why);
  void ShowPicture();
  void UpdateStatus();

  std::unique_ptr<PreviewSession> engine_;
  QString folder_;
  PreviewSessionOptions options_;
  PlaybackState lastState_;
  PreviewPicture* picture_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* playAgain_ = nullptr;
  QTimer clock_;
  QTimer stillTimer_;
  QElapsedTimer playing_;
  long picturesShown_ = 0;
  bool resting_ = false;
  bool ended_ = false;
  QString lastAction_;
};

}  // namespace brambling

// The progress window of "完成ディスク作成..." and "ISOイメージ作成...": the
// finished build runs as a child process (`brambling build --finished`, the
// program named by its own full path) on a copy of the project written when
// the build began, so the editor stays usable meanwhile. The window shows
// the stage, the title set being encoded, a bar, the elapsed and remaining
// time; Esc, the close box and "中止" stop the child (SIGINT as Ctrl-C,
// SIGKILL a second later). The disc takes the old one's place only when whole.
#pragma once

#include <QDialog>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "edit/finished_build_values.h"
#include "model/film_list.h"
#include "model/project.h"
#include "platform/child_process.h"
#include "platform/host_paths.h"

class QCloseEvent;
class QLabel;
class QProgressBar;

namespace brambling {

struct FinishedBuildOutcome {
  enum class End { Done, Cancelled, DiscThere, Failed } end = End::Done;
  std::string message;  // the child's own lines that are no progress
};

class FinishedBuildWindow : public QDialog {
 public:
  using Done = std::function<void(const FinishedBuildOutcome&)>;
  // program: the full path of `brambling`.
  FinishedBuildWindow(QWidget* parent, std::string program);
  // Stops a child still running and waits for it.
  ~FinishedBuildWindow() override;

  // Writes the project and its films into a temporary folder (under the
  // project's own file name, the image's volume name) and starts the child
  // on that copy; job.projectHostPath is filled in. done runs in the
  // window's thread when the child has ended. False with error set when
  // the copy cannot be written.
  bool Start(const Project& project, const FilmList& films, const DriveMap& drives, FinishedBuildJob job, Done done,
             std::string& error);
  bool Running() const { return running_; }
  // The cancel command: the child is stopped.
  void Cancel() { stop_->store(true); }
  void reject() override;

  // What is shown (for tests).
  const FinishedProgressView& shown() const { return shown_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnErrorLine(const std::string& line);
  void OnEnded(const ChildEnd& end);

  std::string program_;
  std::unique_ptr<QTemporaryDir> copy_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::thread worker_;
  bool running_ = false;
  Done done_;
  FinishedProgressView shown_;
  std::vector<std::string> messageLines_;
  QLabel* stage_;
  QLabel* title_;
  QProgressBar* bar_;
  QLabel* time_;
};

// The file name the copy of the project takes: the project file's own
// name, "disc.prj" for a project not yet saved.
std::string ProjectCopyName(const Project& project, const DriveMap& drives);

}  // namespace brambling

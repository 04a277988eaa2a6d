#include "ui/app/finished_build_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/sjis.h"
#include "model/project_file.h"

namespace brambling {

std::string ProjectCopyName(const Project& project, const DriveMap& drives) {
  const std::string_view dos = FieldText(project.projectPath);
  if (!dos.empty())
    if (const std::optional<std::string> host = drives.ToHost(dos)) {
      const size_t slash = host->find_last_of('/');
      const std::string name = slash == std::string::npos ? *host : host->substr(slash + 1);
      if (!name.empty()) return name;
    }
  return "disc.prj";
}

FinishedBuildWindow::FinishedBuildWindow(QWidget* parent, std::string program)
    : QDialog(parent), program_(std::move(program)), stop_(std::make_shared<std::atomic<bool>>(false)) {
  setObjectName("finishedBuildWindow");
  setWindowTitle("完成ディスク作成");
  setWindowModality(Qt::NonModal);
  auto* layout = new QVBoxLayout(this);
  stage_ = new QLabel(this);
  stage_->setObjectName("finishedStage");
  title_ = new QLabel(this);
  title_->setObjectName("finishedTitle");
  bar_ = new QProgressBar(this);
  bar_->setObjectName("finishedBar");
  bar_->setRange(0, 100);
  time_ = new QLabel(this);
  time_->setObjectName("finishedTime");
  auto* cancel = new QPushButton("中止", this);
  cancel->setObjectName("finishedCancel");
  connect(cancel, &QPushButton::clicked, this, &FinishedBuildWindow::Cancel);
  layout->addWidget(stage_);
  layout->addWidget(title_);
  layout->addWidget(bar_);
  layout->addWidget(time_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  setMinimumWidth(fontMetrics().horizontalAdvance(QString(40, 'M')));
}

FinishedBuildWindow::~FinishedBuildWindow() {
  stop_->store(true);
  if (worker_.joinable()) worker_.join();
}

bool FinishedBuildWindow::Start(const Project& project, const FilmList& films, const DriveMap& drives,
                                FinishedBuildJob job, Done done, std::string& error) {
  if (running_) {
    error = "a finished build is already running";
    return false;
  }
  if (worker_.joinable()) worker_.join();
  copy_ = std::make_unique<QTemporaryDir>();
  if (!copy_->isValid()) {
    error = copy_->errorString().toStdString();
    return false;
  }
  job.projectHostPath = QFile::encodeName(copy_->path()).toStdString() + "/" + ProjectCopyName(project, drives);
  if (WriteProjectFile(project, films, job.projectHostPath) != kProjectFileOk) {
    error = job.projectHostPath + ": the copy of the project cannot be written";
    return false;
  }
  stop_ = std::make_shared<std::atomic<bool>>(false);
  done_ = std::move(done);
  messageLines_.clear();
  shown_ = FinishedProgressView{};
  stage_->setText("開始しています...");
  title_->clear();
  time_->clear();
  bar_->setValue(0);
  setWindowTitle(job.outputHostFolder.empty() ? "ISOイメージ作成" : "完成ディスク作成");
  running_ = true;

  ChildRun run;
  run.program = program_;
  run.arguments = FinishedBuildArguments(job);
  QPointer<FinishedBuildWindow> window(this);
  // Lines and the end come back to the window's thread; the worker never
  // touches the window itself.
  run.onErrorLine = [window](const std::string& line) {
    QMetaObject::invokeMethod(
        qApp,
        [window, line] {
          if (window) window->OnErrorLine(line);
        },
        Qt::QueuedConnection);
  };
  run.shouldStop = [stop = stop_] { return stop->load(); };
  // Ctrl-C: the child removes its work folders before it ends.
  run.interruptToStop = true;
  worker_ = std::thread([window, run] {
    const ChildEnd end = RunChild(run);
    QMetaObject::invokeMethod(
        qApp,
        [window, end] {
          if (window) window->OnEnded(end);
        },
        Qt::QueuedConnection);
  });
  show();
  return true;
}

void FinishedBuildWindow::OnErrorLine(const std::string& line) {
  const std::optional<FinishedProgressView> view = ParseFinishedProgressLine(line);
  if (!view) {
    if (!line.empty()) messageLines_.push_back(line);
    return;
  }
  shown_ = *view;
  stage_->setText(QString::fromStdString(FinishedStageText(view->stage)));
  title_->setText(QString::fromStdString(FinishedTitleText(*view)));
  bar_->setValue(view->percent);
  time_->setText(QString::fromStdString(FinishedTimeText(*view)));
}

void FinishedBuildWindow::OnEnded(const ChildEnd& end) {
  running_ = false;
  copy_.reset();
  FinishedBuildOutcome outcome;
  std::string lines;
  for (const std::string& line : messageLines_) lines += (lines.empty() ? "" : "\n") + line;
  outcome.message = lines;
  if (end.stopped || (end.exited && end.exitCode == kFinishedExitCancelled)) {
    outcome.end = FinishedBuildOutcome::End::Cancelled;
  } else if (end.exited && end.exitCode == kFinishedExitOk) {
    outcome.end = FinishedBuildOutcome::End::Done;
  } else if (end.exited && end.exitCode == kFinishedExitDiscThere) {
    outcome.end = FinishedBuildOutcome::End::DiscThere;
  } else {
    outcome.end = FinishedBuildOutcome::End::Failed;
    if (!end.started)
      outcome.message = program_ + ": " + end.startError;
    else if (!end.exited)
      outcome.message += (lines.empty() ? "" : "\n") + program_ + ": signal " + std::to_string(end.signal);
  }
  hide();
  if (done_) done_(outcome);
}

void FinishedBuildWindow::reject() { Cancel(); }

void FinishedBuildWindow::closeEvent(QCloseEvent* event) {
  if (!running_) return QDialog::closeEvent(event);
  Cancel();
  event->ignore();
}

}  // namespace brambling

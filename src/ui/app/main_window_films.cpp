// The main window's films and finished-disc commands: "タイトル映像の設定...",
// the chapter menu made from a film, "完成ディスク作成..." and
// "ISOイメージ作成...".
#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "disc/build_messages.h"
#include "disc/finished_build.h"
#include "edit/chapter_menu_pages.h"
#include "edit/document.h"
#include "edit/title_films_values.h"
#include "ui/app/main_window.h"

namespace brambling {

void MainWindow::OnTitleFilms() {
  if (Building()) return;
  TitleFilmsOptions options = options_.titleFilms;
  if (!options.titleSetCount)
    options.titleSetCount = [this](const FilmList& films) { return FinishedTitleSetCount(project_, films); };
  options.plainTitleSeconds = PlainTitleOf(project_).seconds;
  if (!options.makeChapterMenu)
    options.makeChapterMenu = [this](int vts, const Film& film) { return MakeChapterMenu(vts, film); };
  TitleFilmsWindow window(this, host_, films_, options);
  if (window.exec() == QDialog::Accepted) StoreTitleFilms(window.values(), films_);
}

std::string MainWindow::MakeChapterMenu(int vts, const Film& film) {
  // The pictures go beside the project, or into the program directory for
  // a project not yet saved.
  std::string folder = host_.programDirectory.host;
  std::string stem;
  if (const std::string_view dos = FieldText(project_.projectPath); !dos.empty())
    if (const std::optional<std::string> host = host_.drives.ToHost(dos)) {
      folder = HostFolderOf(*host);
      stem = host->substr(folder.size());
      if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".prj") == 0) stem.resize(stem.size() - 4);
    }
  ChapterMenuRequest request;
  request.vts = vts;
  request.chapters = static_cast<int>(film.chapterTicks.size());
  std::string problem;
  for (int c = 0; c < request.chapters; ++c) {
    const std::string picture = folder + ChapterPictureName(stem, vts, c + 1);
    const film::HelperOutcome made = film::MakeThumbnail(film.hostPath, GopStartTicks(film.chapterTicks[c]), picture, 0,
                                                         60, options_.titleFilms.filmHelperPath);
    const std::optional<std::string> dos = made.ok() ? host_.drives.ToDos(picture) : std::nullopt;
    if (!made.ok() && problem.empty()) problem = made.message + " (" + made.reason + ")";
    if (made.ok() && !dos && problem.empty()) problem = picture + ": no DOS path within 259 bytes";
    request.pictureDosPaths.push_back(dos.value_or(""));
  }
  ChapterMenuResult result;
  document_->Edit("チャプターメニュー作成", [&] {
    result = MakeChapterMenuPages(project_, request);
    return result.ok;
  });
  RefreshMainWindow();
  if (!result.ok) return result.message;
  return problem;
}

// --- The finished disc -------------------------------------------------------

void MainWindow::OnFinishedDisc() { StartFinishedBuild({}, false); }

void MainWindow::OnIsoImage() {
  if (finishedBuild_ && finishedBuild_->Running()) return;
  const QString start = QString::fromStdString(host_.programDirectory.host) + "disc.iso";
  const QString chosen = options_.chooseIsoImage
                             ? options_.chooseIsoImage(this, start)
                             : QFileDialog::getSaveFileName(this, "ISOイメージ作成", start, "ISO(*.iso)");
  if (chosen.isEmpty()) return;
  StartFinishedBuild(QFile::encodeName(chosen).toStdString(), false);
}

void MainWindow::StartFinishedBuild(const std::string& iso, bool replaceDisc) {
  if (Building() || (finishedBuild_ && finishedBuild_->Running())) return;
  CaptureAspectChecks(project_, Checks());
  FinishedBuildJob job;
  job.isoHostPath = iso;
  job.replaceDisc = replaceDisc;
  job.homeHostFolder = host_.programDirectory.host;
  if (iso.empty()) {
    const std::string dos = OutputFolderText();
    const std::optional<std::string> where =
        IsFullDosPath(dos) ? host_.drives.ToHost(EnsureTrailingBackslash(dos)) : std::nullopt;
    if (!where) {
      messages_->Show(kErrorTitle, MessageIcon::Warning, WithDriveMapLine(kOutputFolderNotFullText),
                      MessageButtons::Ok);
      return;
    }
    job.outputHostFolder = *where;
  }
  if (!finishedBuild_) {
    const std::string program = !options_.bramblingProgram.empty()
                                    ? options_.bramblingProgram
                                    : QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    finishedBuild_ = new FinishedBuildWindow(this, program);
  }
  std::string error;
  const bool started = finishedBuild_->Start(
      project_, films_, host_.drives, job,
      [this, iso](const FinishedBuildOutcome& outcome) {
        using End = FinishedBuildOutcome::End;
        switch (outcome.end) {
          case End::Done:
            messages_->Show("完成ディスク作成", MessageIcon::Information, kFinishedDoneMessage, MessageButtons::Ok);
            return;
          case End::Cancelled:
            messages_->Show("完成ディスク作成", MessageIcon::Information, kFinishedCancelledMessage,
                            MessageButtons::Ok);
            return;
          case End::DiscThere:
            if (messages_->Show(kQuestionTitle, MessageIcon::Question, kOldOutputQuestion, MessageButtons::YesNo) ==
                MessageAnswer::Yes)
              StartFinishedBuild(iso, true);
            return;
          case End::Failed:
            messages_->Show(kErrorTitle, MessageIcon::Warning, outcome.message, MessageButtons::Ok);
            return;
        }
      },
      error);
  if (!started) messages_->Show(kErrorTitle, MessageIcon::Warning, error, MessageButtons::Ok);
}

}  // namespace brambling

// "タイトル映像の設定": one row per title set 1 ... 99 with its film, the
// film's duration and streams, the aspect chosen and the chapter marks.
// Films come by "参照..." (the program's own file chooser), by dropping files
// onto a row, or by dropping several onto the window (one title set each, in
// order). Each film is probed by the film helper on a worker thread, so the
// window stays live and a film that ends the helper only marks its row. The
// rows are TitleFilmsValues; "OK" leaves them to the caller to store.
#pragma once

#include <QDialog>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "edit/title_films_values.h"
#include "platform/host_paths.h"

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace brambling {

struct TitleFilmsOptions {
  // The film helper's full path; empty: where the program finds it.
  std::string filmHelperPath;
  // "参照...": the chosen film's host path, nullopt on cancel. Unset: the
  // program's own file chooser.
  std::function<std::optional<std::string>(QWidget* parent)> chooseFilm;
  // The disc's title sets for these films (the gauge counts a short plain
  // title for each one without a film). Unset: up to the last film.
  std::function<int(const FilmList& films)> titleSetCount;
  // The length of a title without a film, in seconds.
  double plainTitleSeconds = 1;
  // "チャプターメニュー作成": makes the chapter menu of title set vts from its
  // film as the window shows it; "" when made, else why not.
  std::function<std::string(int vts, const Film& film)> makeChapterMenu;
};

class TitleFilmsWindow : public QDialog {
 public:
  // Starts the probe of every film already chosen.
  TitleFilmsWindow(QWidget* parent, const HostContext& host, const FilmList& films, TitleFilmsOptions options = {});

  // The rows with the chapter text of the current row taken in.
  const TitleFilmsValues& values();
  // The title set of the current row (1 ... 99).
  int CurrentTitleSet() const;
  void SelectTitleSet(int vts);
  // Files dropped at title set vts; vts 0: onto the window, from the first
  // title set without a film.
  void DropFilms(const std::vector<std::string>& hostPaths, int vts);
  // True while some probe has not answered.
  bool Probing() const;
  // The marks' pictures made so far (those that failed included).
  int ThumbnailsDone() const { return static_cast<int>(thumbnailFiles_.size()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void accept() override;

 private:
  void StartProbe(int vts);
  void OnProbed(int vts, const film::ProbeResult& result);
  void ShowRow(int vts);
  void ShowCurrentFilm();
  void ShowGauge();
  // The pictures of the shown marks, made by the film helper on a worker
  // thread and kept for the window's life.
  void StartThumbnails();
  void ShowThumbnail(const std::string& key, const std::string& jpegPath);
  // The chapter text into the current row's marks; false (with a message
  // under the list) when a line is not a time.
  bool TakeChapterText();
  void OnChoose();
  void OnClear();
  void OnAspectChosen(int index);
  void OnChaptersEvery();
  void OnMakeChapterMenu();
  void OnRowChanged(int row, int previousRow);

  const HostContext& host_;
  TitleFilmsOptions options_;
  TitleFilmsValues values_;
  int shownVts_ = 1;
  QTableWidget* table_ = nullptr;
  QComboBox* aspect_ = nullptr;
  QPlainTextEdit* chapters_ = nullptr;
  QSpinBox* minutes_ = nullptr;
  QListWidget* gopStarts_ = nullptr;
  QLabel* chapterProblem_ = nullptr;
  QTemporaryDir thumbnails_;
  std::map<std::string, std::string> thumbnailFiles_;  // "path@ticks" -> JPEG ("" failed)
  std::set<std::string> pendingThumbnails_;
  int thumbnailCount_ = 0;
  QLabel* gauge_ = nullptr;
  QProgressBar* gaugeBar_ = nullptr;
  QLabel* gaugeWarning_ = nullptr;
};

// The host paths of the local files among dropped URLs, in order.
std::vector<std::string> DroppedFilmPaths(const QMimeData& data);

}  // namespace brambling

#include "ui/app/title_films_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <thread>

#include "disc/finished_build.h"
#include "ui/app/path_choosers.h"

namespace brambling {

namespace {

enum Column { ColTitleSet, ColFilm, ColDuration, ColStreams, ColAspect, ColChapters, ColumnCount };
constexpr const char* kHeadings[ColumnCount] = {"ﾀｲﾄﾙｾｯﾄ", "映像", "長さ", "ストリーム", "アスペクト", "チャプター"};
constexpr FilmAspect kAspects[] = {FilmAspect::Auto, FilmAspect::Standard4x3, FilmAspect::Wide16x9};
// The file chooser's patterns for films: .mp4, .mpg, .mkv, .mov, .m2ts, .m4v ...
constexpr const char* kFilmPattern1 = "*.m*";
constexpr const char* kFilmPattern2 = "*.avi";

QPushButton* NewButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

std::vector<std::string> DroppedFilmPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

TitleFilmsWindow::TitleFilmsWindow(QWidget* parent, const HostContext& host, const FilmList& films,
                                   TitleFilmsOptions options)
    : QDialog(parent), host_(host), options_(std::move(options)), values_(TitleFilmsValuesOf(films)) {
  setWindowTitle("タイトル映像の設定");
  setAcceptDrops(true);
  auto* layout = new QVBoxLayout(this);

  table_ = new QTableWidget(kMaxFilmTitleSets, ColumnCount, this);
  table_->setObjectName("filmTable");
  for (int c = 0; c < ColumnCount; ++c) table_->setHorizontalHeaderItem(c, new QTableWidgetItem(kHeadings[c]));
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(ColStreams, QHeaderView::Stretch);
  table_->viewport()->setAcceptDrops(true);
  table_->viewport()->installEventFilter(this);
  layout->addWidget(table_, 1);

  auto* row = new QHBoxLayout;
  QPushButton* choose = NewButton(this, "chooseFilm", "参照...");
  QPushButton* clear = NewButton(this, "clearFilm", "解除");
  aspect_ = new QComboBox(this);
  aspect_->setObjectName("filmAspect");
  for (FilmAspect a : kAspects) aspect_->addItem(QString::fromUtf8(FilmAspectShown(a)));
  row->addWidget(choose);
  row->addWidget(clear);
  row->addWidget(new QLabel("アスペクト", this));
  row->addWidget(aspect_);
  row->addStretch(1);
  layout->addLayout(row);

  auto* chapterGrid = new QGridLayout;
  chapterGrid->addWidget(new QLabel("チャプター（[h:]mm:ss[.fff] 1行に1つ）", this), 0, 0);
  chapterGrid->addWidget(new QLabel("GOPの始まり（29.97 fps のフレーム）", this), 0, 1);
  chapters_ = new QPlainTextEdit(this);
  chapters_->setObjectName("chapterMarks");
  gopStarts_ = new QListWidget(this);
  gopStarts_->setObjectName("gopStarts");
  chapterGrid->addWidget(chapters_, 1, 0);
  chapterGrid->addWidget(gopStarts_, 1, 1);
  auto* every = new QHBoxLayout;
  minutes_ = new QSpinBox(this);
  minutes_->setObjectName("chapterMinutes");
  minutes_->setRange(1, 999);
  minutes_->setValue(5);
  QPushButton* fill = NewButton(this, "chaptersEvery", "分ごと");
  QPushButton* apply = NewButton(this, "applyChapters", "チャプター更新");
  every->addWidget(minutes_);
  every->addWidget(fill);
  every->addWidget(apply);
  QPushButton* menu = NewButton(this, "makeChapterMenu", "チャプターメニュー作成");
  every->addWidget(menu);
  every->addStretch(1);
  chapterGrid->addLayout(every, 2, 0);
  chapterProblem_ = new QLabel(this);
  chapterProblem_->setObjectName("chapterProblem");
  chapterGrid->addWidget(chapterProblem_, 2, 1);
  layout->addLayout(chapterGrid);

  auto* gauge = new QHBoxLayout;
  gauge->addWidget(new QLabel("ディスク", this));
  gaugeBar_ = new QProgressBar(this);
  gaugeBar_->setObjectName("discGaugeBar");
  gaugeBar_->setRange(0, 1000);
  gaugeBar_->setTextVisible(false);
  gauge_ = new QLabel(this);
  gauge_->setObjectName("discGauge");
  gauge->addWidget(gaugeBar_, 1);
  gauge->addWidget(gauge_);
  layout->addLayout(gauge);
  gaugeWarning_ = new QLabel(this);
  gaugeWarning_->setObjectName("discWarning");
  gaugeWarning_->setStyleSheet("color: #c00000");
  layout->addWidget(gaugeWarning_);

  auto* buttons = new QHBoxLayout;
  QPushButton* ok = NewButton(this, "filmsOk", "OK");
  QPushButton* cancel = NewButton(this, "filmsCancel", "キャンセル");
  ok->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(choose, &QPushButton::clicked, this, &TitleFilmsWindow::OnChoose);
  connect(clear, &QPushButton::clicked, this, &TitleFilmsWindow::OnClear);
  connect(aspect_, &QComboBox::activated, this, &TitleFilmsWindow::OnAspectChosen);
  connect(fill, &QPushButton::clicked, this, &TitleFilmsWindow::OnChaptersEvery);
  connect(apply, &QPushButton::clicked, this, [this] {
    if (TakeChapterText()) ShowCurrentFilm();
  });
  connect(menu, &QPushButton::clicked, this, &TitleFilmsWindow::OnMakeChapterMenu);
  connect(ok, &QPushButton::clicked, this, &TitleFilmsWindow::accept);
  connect(cancel, &QPushButton::clicked, this, &TitleFilmsWindow::reject);
  connect(table_, &QTableWidget::currentCellChanged, this,
          [this](int r, int, int previous, int) { OnRowChanged(r, previous); });

  for (int vts = 1; vts <= kMaxFilmTitleSets; ++vts) ShowRow(vts);
  for (const auto& [vts, film] : values_.films.byTitleSet) StartProbe(vts);
  table_->setCurrentCell(0, ColFilm);
  ShowCurrentFilm();
  resize(900, 640);
}

const TitleFilmsValues& TitleFilmsWindow::values() {
  TakeChapterText();
  return values_;
}

int TitleFilmsWindow::CurrentTitleSet() const { return shownVts_; }

void TitleFilmsWindow::SelectTitleSet(int vts) {
  if (vts >= 1 && vts <= kMaxFilmTitleSets) table_->setCurrentCell(vts - 1, ColFilm);
}

bool TitleFilmsWindow::Probing() const {
  for (const auto& [vts, state] : values_.probes)
    if (state.stage == FilmProbeState::Stage::Probing) return true;
  return false;
}

void TitleFilmsWindow::StartProbe(int vts) {
  const Film* film = values_.films.Find(vts);
  if (!film) return;
  values_.probes[vts].stage = FilmProbeState::Stage::Probing;
  ShowRow(vts);
  // The answer comes back to the window's thread; a window closed by then
  // takes no answer.
  QPointer<TitleFilmsWindow> window(this);
  std::thread([window, vts, path = film->hostPath, helper = options_.filmHelperPath] {
    film::ProbeResult result = film::ProbeFilm(path, 60, helper);
    result.probe.file = path;
    QMetaObject::invokeMethod(
        qApp,
        [window, vts, result] {
          if (window) window->OnProbed(vts, result);
        },
        Qt::QueuedConnection);
  }).detach();
}

void TitleFilmsWindow::OnProbed(int vts, const film::ProbeResult& result) {
  StoreProbeResult(values_, vts, result);
  ShowRow(vts);
  ShowGauge();
  if (vts == shownVts_) ShowCurrentFilm();
}

void TitleFilmsWindow::ShowRow(int vts) {
  const TitleFilmRowTexts texts = TitleFilmRowTextsOf(values_, vts);
  const std::string cells[ColumnCount] = {texts.titleSet, texts.film,   texts.duration,
                                          texts.streams,  texts.aspect, texts.chapters};
  for (int c = 0; c < ColumnCount; ++c) {
    QTableWidgetItem* item = table_->item(vts - 1, c);
    if (!item) table_->setItem(vts - 1, c, item = new QTableWidgetItem);
    item->setText(QString::fromStdString(cells[c]));
    if (c == ColFilm) {
      const Film* film = values_.films.Find(vts);
      item->setToolTip(film ? QString::fromStdString(film->hostPath) : QString());
    }
  }
}

void TitleFilmsWindow::ShowGauge() {
  int titleSets = 1;
  if (options_.titleSetCount)
    titleSets = options_.titleSetCount(values_.films);
  else if (!values_.films.empty())
    titleSets = values_.films.byTitleSet.rbegin()->first;
  const DiscGauge gauge = DiscGaugeOf(values_, titleSets, kSingleLayerSectors, options_.plainTitleSeconds);
  gauge_->setText(QString::fromStdString(gauge.text));
  gaugeBar_->setValue(static_cast<int>(std::min<uint64_t>(1000, gauge.estimatedBytes * 1000 / gauge.discBytes)));
  gaugeWarning_->setText(QString::fromStdString(gauge.warning));
}

namespace {

std::string ThumbnailKey(const std::string& film, int64_t ticks) { return film + "@" + std::to_string(ticks); }

}  // namespace

void TitleFilmsWindow::StartThumbnails() {
  const Film* film = values_.films.Find(shownVts_);
  if (!film || !thumbnails_.isValid()) return;
  gopStarts_->setIconSize(QSize(64, 48));
  std::vector<std::pair<std::string, std::string>> jobs;  // key, JPEG
  std::vector<int64_t> ticks;
  for (const int64_t mark : film->chapterTicks) {
    const std::string key = ThumbnailKey(film->hostPath, GopStartTicks(mark));
    if (auto made = thumbnailFiles_.find(key); made != thumbnailFiles_.end()) {
      ShowThumbnail(key, made->second);
      continue;
    }
    if (!pendingThumbnails_.insert(key).second) continue;
    jobs.emplace_back(
        key, QFile::encodeName(thumbnails_.path()).toStdString() + "/" + std::to_string(++thumbnailCount_) + ".jpg");
    ticks.push_back(GopStartTicks(mark));
  }
  if (jobs.empty()) return;
  QPointer<TitleFilmsWindow> window(this);
  std::thread([window, jobs, ticks, path = film->hostPath, helper = options_.filmHelperPath] {
    for (size_t i = 0; i < jobs.size(); ++i) {
      const bool made = film::MakeThumbnail(path, ticks[i], jobs[i].second, 64, 30, helper).ok();
      const std::string key = jobs[i].first;
      const std::string jpeg = made ? jobs[i].second : std::string();
      QMetaObject::invokeMethod(
          qApp,
          [window, key, jpeg] {
            if (window) window->ShowThumbnail(key, jpeg);
          },
          Qt::QueuedConnection);
    }
  }).detach();
}

void TitleFilmsWindow::ShowThumbnail(const std::string& key, const std::string& jpegPath) {
  thumbnailFiles_[key] = jpegPath;
  pendingThumbnails_.erase(key);
  const Film* film = values_.films.Find(shownVts_);
  if (!film || jpegPath.empty()) return;
  for (size_t i = 0; i < film->chapterTicks.size() && int(i) < gopStarts_->count(); ++i)
    if (ThumbnailKey(film->hostPath, GopStartTicks(film->chapterTicks[i])) == key)
      gopStarts_->item(int(i))->setIcon(QIcon(QString::fromStdString(jpegPath)));
}

void TitleFilmsWindow::ShowCurrentFilm() {
  ShowGauge();
  const Film* film = values_.films.Find(shownVts_);
  chapters_->setEnabled(film != nullptr);
  aspect_->setEnabled(film != nullptr);
  chapters_->setPlainText(film ? QString::fromStdString(ChapterLinesOf(film->chapterTicks)) : QString());
  gopStarts_->clear();
  chapterProblem_->clear();
  if (!film) return;
  for (int i = 0; i < 3; ++i)
    if (kAspects[i] == film->aspect) aspect_->setCurrentIndex(i);
  for (const int64_t mark : film->chapterTicks) gopStarts_->addItem(QString::fromStdString(GopStartText(mark)));
  StartThumbnails();
}

bool TitleFilmsWindow::TakeChapterText() {
  auto it = values_.films.byTitleSet.find(shownVts_);
  if (it == values_.films.byTitleSet.end()) return true;
  std::string bad;
  const std::optional<std::vector<int64_t>> marks = ParseChapterLines(chapters_->toPlainText().toStdString(), &bad);
  if (!marks) {
    chapterProblem_->setText(QString("時刻ではありません: %1").arg(QString::fromStdString(bad)));
    return false;
  }
  if (it->second.chapterTicks != *marks) {
    it->second.chapterTicks = *marks;
    ShowRow(shownVts_);
  }
  return true;
}

void TitleFilmsWindow::DropFilms(const std::vector<std::string>& hostPaths, int vts) {
  if (hostPaths.empty()) return;
  TakeChapterText();
  std::vector<int> placed;
  if (vts >= 1 && hostPaths.size() == 1) {
    if (ChooseTitleFilm(values_, vts, hostPaths[0])) placed.push_back(vts);
  } else {
    placed = PlaceDroppedFilms(values_, hostPaths, vts >= 1 ? vts : 1);
  }
  for (int given : placed) StartProbe(given);
  if (!placed.empty()) SelectTitleSet(placed.front());
  ShowCurrentFilm();
}

bool TitleFilmsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != table_->viewport()) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const int row = table_->rowAt(drop->position().toPoint().y());
      DropFilms(DroppedFilmPaths(*drop->mimeData()), row >= 0 ? row + 1 : 0);
      drop->acceptProposedAction();
      return true;
    }
    default: return QDialog::eventFilter(watched, event);
  }
}

void TitleFilmsWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TitleFilmsWindow::dropEvent(QDropEvent* event) {
  DropFilms(DroppedFilmPaths(*event->mimeData()), 0);
  event->acceptProposedAction();
}

void TitleFilmsWindow::accept() {
  if (!TakeChapterText()) return;
  QDialog::accept();
}

void TitleFilmsWindow::OnChoose() {
  std::optional<std::string> chosen;
  if (options_.chooseFilm) {
    chosen = options_.chooseFilm(this);
  } else {
    std::string dosPath = host_.programDirectory.dos;
    if (const Film* film = values_.films.Find(shownVts_))
      if (auto dos = host_.drives.ToDos(film->hostPath)) dosPath = *dos;
    if (ChooseFile(this, host_, "映像ファイルの選択", dosPath, kFilmPattern1, kFilmPattern2))
      chosen = host_.drives.ToHost(dosPath);
  }
  if (chosen && !chosen->empty()) DropFilms({*chosen}, shownVts_);
}

void TitleFilmsWindow::OnClear() {
  ClearTitleFilm(values_, shownVts_);
  ShowRow(shownVts_);
  ShowCurrentFilm();
}

void TitleFilmsWindow::OnAspectChosen(int index) {
  auto it = values_.films.byTitleSet.find(shownVts_);
  if (it == values_.films.byTitleSet.end() || index < 0 || index >= 3) return;
  it->second.aspect = kAspects[index];
  ShowRow(shownVts_);
}

void TitleFilmsWindow::OnChaptersEvery() {
  auto it = values_.films.byTitleSet.find(shownVts_);
  if (it == values_.films.byTitleSet.end()) return;
  const std::vector<int64_t> marks = ChaptersEvery(minutes_->value(), it->second.durationTicks);
  if (marks.empty()) {
    chapterProblem_->setText("映像の長さがわかりません.");
    return;
  }
  it->second.chapterTicks = marks;
  ShowRow(shownVts_);
  ShowCurrentFilm();
}

void TitleFilmsWindow::OnMakeChapterMenu() {
  if (!TakeChapterText() || !options_.makeChapterMenu) return;
  const Film* film = values_.films.Find(shownVts_);
  if (!film) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string problem = options_.makeChapterMenu(shownVts_, *film);
  QApplication::restoreOverrideCursor();
  chapterProblem_->setText(problem.empty() ? QString("チャプターメニューを作成しました.")
                                           : QString::fromStdString(problem));
}

void TitleFilmsWindow::OnRowChanged(int row, int previousRow) {
  if (row < 0) return;
  // A row left with a line that is not a time keeps the marks it had.
  if (previousRow >= 0) TakeChapterText();
  shownVts_ = row + 1;
  ShowCurrentFilm();
}

}  // namespace brambling

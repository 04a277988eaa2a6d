#include "ui/preview/disc_preview_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "preview/command_text.h"
#include "ui/app/qt_message_sink.h"
#include "ui/preview/preview_picture.h"

namespace brambling {

namespace {

// 29.97 pictures a second.
constexpr qint64 kPictureNumerator = 30000, kPictureDenominator = 1001;
constexpr int kTickMilliseconds = 10;
// How long an activated button shows its action colours before the player
// goes on.
constexpr int kActivationMilliseconds = 200;
// Navigation events taken at most in one tick, so that a disc that jumps
// without end leaves the window responsive.
constexpr int kEventsPerTick = 2000;

QString TwoDigits(int n) { return QString::asprintf("%02d", n); }

}  // namespace

QString PreviewStatusText(const PlaybackState& s, const QString& lastAction) {
  QString where;
  switch (s.domain) {
    case PlaybackDomain::Stopped: where = "停止"; break;
    case PlaybackDomain::FirstPlay: where = "First Play"; break;
    case PlaybackDomain::VideoManagerMenu: where = QString("ﾀｲﾄﾙﾒﾆｭｰ PGC %1").arg(s.pgc); break;
    case PlaybackDomain::TitleSetMenu:
      where = QString("VTS %1 ﾒﾆｭｰ PGC %2").arg(TwoDigits(s.titleSet)).arg(s.pgc);
      break;
    case PlaybackDomain::Title:
      where = QString("ﾀｲﾄﾙ %1 ﾁｬﾌﾟﾀｰ %2 (VTS %3)").arg(s.title).arg(s.chapter).arg(TwoDigits(s.titleSet));
      break;
  }
  if (s.domain != PlaybackDomain::Stopped && s.cell > 0) where += QString(" ｾﾙ %1").arg(s.cell);
  if (s.still == kEndlessStill)
    where += " 静止";
  else if (s.still > 0)
    where += QString(" 静止 %1秒").arg(s.still);
  QString text = where;
  if (!s.buttons.empty()) text += QString("  |  ﾎﾞﾀﾝ %1/%2").arg(s.selectedButton).arg(s.buttons.size());
  if (!lastAction.isEmpty()) text += "  |  " + lastAction;
  return text;
}

QString PreviewActionText(const KeyOutcome& o) {
  if (o.activated)
    return QString("ﾎﾞﾀﾝ %1 実行: %2 (%3)")
        .arg(o.button)
        .arg(QString::fromStdString(DescribeNavCommand(o.command)))
        .arg(QString::fromStdString(NavCommandHex(o.command)));
  if (o.accepted && o.button > 0) return QString("ﾎﾞﾀﾝ %1 選択").arg(o.button);
  return QString::fromStdString(o.text);
}

DiscPreviewWindow::DiscPreviewWindow(std::unique_ptr<DiscPreview> engine, const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(std::move(engine)) {
  setObjectName("discPreviewWindow");
  setWindowTitle("ディスクのプレビュー - " + folder);
  setFocusPolicy(Qt::StrongFocus);

  picture_ = new PreviewPicture(this);
  picture_->onPointerMoved = [this](int x, int y) { OnPointer(x, y, false); };
  picture_->onPressed = [this](int x, int y) { OnPointer(x, y, true); };
  status_ = new QLabel(this);
  status_->setObjectName("statusLine");
  status_->setTextFormat(Qt::PlainText);
  status_->setMinimumWidth(640);

  auto* remote = new QGridLayout;
  auto key = [&](const char* name, const QString& text, RemoteKey k, int row, int column, int span = 1) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, k] { OnRemote(k); });
    remote->addWidget(button, row, column, 1, span);
  };
  key("upButton", "↑", RemoteKey::Up, 0, 1);
  key("leftButton", "←", RemoteKey::Left, 1, 0);
  key("enterButton", "決定", RemoteKey::Enter, 1, 1);
  key("rightButton", "→", RemoteKey::Right, 1, 2);
  key("downButton", "↓", RemoteKey::Down, 2, 1);
  key("menuButton", "ﾒﾆｭｰ", RemoteKey::Menu, 3, 0, 2);
  key("titleMenuButton", "ﾀｲﾄﾙﾒﾆｭｰ", RemoteKey::TitleMenu, 3, 2);
  key("previousButton", "|◀ 前", RemoteKey::PreviousChapter, 4, 0);
  key("nextButton", "次 ▶|", RemoteKey::NextChapter, 4, 1);
  key("stopButton", "■ 停止", RemoteKey::Stop, 4, 2);
  remote->setRowStretch(5, 1);

  auto* top = new QHBoxLayout;
  top->addWidget(picture_, 0, Qt::AlignTop);
  top->addLayout(remote);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(top);
  layout->addWidget(status_);

  clock_.setTimerType(Qt::PreciseTimer);
  clock_.setInterval(kTickMilliseconds);
  connect(&clock_, &QTimer::timeout, this, [this] { OnTick(); });
  stillTimer_.setSingleShot(true);
  connect(&stillTimer_, &QTimer::timeout, this, [this] { OnStillRunOut(); });
  UpdateStatus();
  Play();
}

DiscPreviewWindow::~DiscPreviewWindow() = default;

QString DiscPreviewWindow::StatusText() const { return status_->text(); }

void DiscPreviewWindow::Play() {
  resting_ = false;
  stillTimer_.stop();
  playing_.start();
  picturesShown_ = 0;
  clock_.start();
}

void DiscPreviewWindow::OnTick() {
  // Pictures due since playing started, at 29.97 a second; the first one
  // at once.
  const qint64 due = playing_.elapsed() * kPictureNumerator / (kPictureDenominator * 1000) + 1;
  bool changed = false;
  for (int events = 0; events < kEventsPerTick && picturesShown_ < due; ++events) {
    const PreviewEvent event = engine_->Next();
    switch (event.kind) {
      case PreviewEventKind::Picture:
        ++picturesShown_;
        changed = true;
        break;
      case PreviewEventKind::Still:
        clock_.stop();
        if (state().still == kEndlessStill) {
          resting_ = true;
        } else {
          stillTimer_.start(state().still * 1000);
        }
        ShowPicture();
        UpdateStatus();
        return;
      case PreviewEventKind::Stop:
      case PreviewEventKind::Error:
        clock_.stop();
        resting_ = true;
        if (event.kind == PreviewEventKind::Error) lastAction_ = QString::fromStdString(event.error);
        ShowPicture();
        UpdateStatus();
        return;
      default: UpdateStatus(); break;
    }
  }
  if (changed) ShowPicture();
}

void DiscPreviewWindow::OnStillRunOut() {
  engine_->EndStill();
  Play();
}

void DiscPreviewWindow::After(const KeyOutcome& outcome, bool resumes) {
  lastAction_ = PreviewActionText(outcome);
  ShowPicture();
  UpdateStatus();
  if (!outcome.accepted || !resumes) return;
  if (outcome.activated) {
    // The action colours for a moment, then the command's result.
    clock_.stop();
    stillTimer_.stop();
    resting_ = false;
    QTimer::singleShot(kActivationMilliseconds, this, [this] { Play(); });
  } else {
    Play();
  }
}

void DiscPreviewWindow::OnRemote(RemoteKey key) {
  const KeyOutcome outcome = engine_->Press(key);
  const bool moves =
      key == RemoteKey::Up || key == RemoteKey::Down || key == RemoteKey::Left || key == RemoteKey::Right;
  After(outcome, !moves || outcome.activated);
}

void DiscPreviewWindow::OnPointer(int x, int y, bool press) {
  if (state().buttons.empty()) return;
  if (press) {
    After(engine_->ClickAt(x, y), true);
    return;
  }
  const int before = state().selectedButton;
  const KeyOutcome outcome = engine_->PointAt(x, y);
  if (outcome.accepted && state().selectedButton != before) After(outcome, false);
}

void DiscPreviewWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: OnRemote(RemoteKey::Up); break;
    case Qt::Key_Down: OnRemote(RemoteKey::Down); break;
    case Qt::Key_Left: OnRemote(RemoteKey::Left); break;
    case Qt::Key_Right: OnRemote(RemoteKey::Right); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: OnRemote(RemoteKey::Enter); break;
    case Qt::Key_M: OnRemote(RemoteKey::Menu); break;
    case Qt::Key_T: OnRemote(RemoteKey::TitleMenu); break;
    case Qt::Key_PageUp: OnRemote(RemoteKey::PreviousChapter); break;
    case Qt::Key_PageDown: OnRemote(RemoteKey::NextChapter); break;
    case Qt::Key_S: OnRemote(RemoteKey::Stop); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void DiscPreviewWindow::closeEvent(QCloseEvent* event) {
  clock_.stop();
  stillTimer_.stop();
  QWidget::closeEvent(event);
}

void DiscPreviewWindow::ShowPicture() { picture_->Show(engine_->picture(), SampleRange::Full); }

void DiscPreviewWindow::UpdateStatus() { status_->setText(PreviewStatusText(state(), lastAction_)); }

DiscPreviewWindow* OpenDiscPreview(QWidget* parent, const QString& videoTsHostPath, MessageSink& messages) {
  std::string error;
  std::unique_ptr<DiscPreview> engine = DiscPreview::Open(videoTsHostPath.toStdString(), &error);
  if (!engine) {
    messages.Show("エラー", MessageIcon::Warning, "ディスクのプレビューを開けません.\n" + error, MessageButtons::Ok);
    return nullptr;
  }
  auto* window = new DiscPreviewWindow(std::move(engine), videoTsHostPath, parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->activateWindow();
  return window;
}

void OpenDiscPreview(QWidget* parent, const QString& videoTsHostPath) {
  QtMessageSink messages(parent);
  OpenDiscPreview(parent, videoTsHostPath, messages);
}

}  // namespace brambling

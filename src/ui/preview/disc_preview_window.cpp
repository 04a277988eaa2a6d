#include "ui/preview/disc_preview_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <string_view>
#include <utility>

#include "playback/command_text.h"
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

QString Text(const std::string& text) { return QString::fromStdString(text); }

// What the disc prohibits, as the engine names it.
QString ProhibitedText(const std::string& what) {
  static const std::pair<const char*, const char*> kWhat[] = {{"button selection", "ﾎﾞﾀﾝの選択"},
                                                              {"button activation", "ﾎﾞﾀﾝの実行"},
                                                              {"the menu", "ﾒﾆｭｰ"},
                                                              {"the title menu", "ﾀｲﾄﾙﾒﾆｭｰ"},
                                                              {"the next chapter", "次のﾁｬﾌﾟﾀｰ"},
                                                              {"the previous chapter", "前のﾁｬﾌﾟﾀｰ"},
                                                              {"stop", "停止"}};
  for (const auto& [english, japanese] : kWhat)
    if (what == english) return QString::fromUtf8(japanese);
  return Text(what);
}

// The number after "button " at the start of text, or -1.
int ButtonNumberOf(const std::string& text, std::string* rest) {
  constexpr std::string_view kButton = "button ";
  if (text.rfind(kButton, 0) != 0) return -1;
  std::size_t at = kButton.size(), end = at;
  while (end < text.size() && end - at < 3 && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == at) return -1;
  *rest = text.substr(end);
  return std::stoi(text.substr(at, end - at));
}

// The engine's words for what a key did, in the window's language.
QString KeyResultText(const std::string& text) {
  static const std::pair<const char*, const char*> kFixed[] = {{"still ended", "静止を終了"},
                                                               {"no button to activate", "実行するﾎﾞﾀﾝがありません"},
                                                               {"playback has ended", "再生は終了しました"},
                                                               {"no buttons here", "ここにはﾎﾞﾀﾝがありません"},
                                                               {"root menu called", "ﾙｰﾄﾒﾆｭｰを呼び出しました"},
                                                               {"title menu called", "ﾀｲﾄﾙﾒﾆｭｰを呼び出しました"},
                                                               {"next chapter", "次のﾁｬﾌﾟﾀｰ"},
                                                               {"previous chapter", "前のﾁｬﾌﾟﾀｰ"},
                                                               {"no next chapter", "次のﾁｬﾌﾟﾀｰはありません"},
                                                               {"no previous chapter", "前のﾁｬﾌﾟﾀｰはありません"},
                                                               {"stop", "停止"}};
  for (const auto& [english, japanese] : kFixed)
    if (text == english) return QString::fromUtf8(japanese);
  constexpr std::string_view kProhibited = " is prohibited here by the disc";
  if (text.size() > kProhibited.size() &&
      text.compare(text.size() - kProhibited.size(), kProhibited.size(), kProhibited) == 0)
    return ProhibitedText(text.substr(0, text.size() - kProhibited.size())) + "はこのディスクで禁止されています";
  if (text.rfind("no menu to call", 0) == 0) return "呼び出せるﾒﾆｭｰがありません";
  if (text.rfind("no button at ", 0) == 0) return Text(text.substr(13)) + " にﾎﾞﾀﾝはありません";
  std::string rest;
  if (const int button = ButtonNumberOf(text, &rest); button >= 0) {
    if (rest == " selected") return QString("ﾎﾞﾀﾝ %1 選択").arg(button);
    if (rest == " stays selected") return QString("ﾎﾞﾀﾝ %1 選択のまま").arg(button);
    if (rest.rfind(" cannot be selected", 0) == 0) return QString("ﾎﾞﾀﾝ %1 を選択できません").arg(button);
    if (rest.rfind(" cannot be activated", 0) == 0) return QString("ﾎﾞﾀﾝ %1 を実行できません").arg(button);
  }
  return Text(text);
}

}  // namespace

PreviewSessionOptions WindowPreviewOptions() {
  PreviewSessionOptions options;
  options.replyMilliseconds = 5000;
  return options;
}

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
  return KeyResultText(o.text);
}

QString PreviewFailureText(PreviewFailure failure, const QString& folder, const std::string& detail) {
  switch (failure) {
    case PreviewFailure::NoFolder: return folder + " は存在しません.";
    case PreviewFailure::NotADisc: return folder + " はDVD-Videoのフォルダではありません (VIDEO_TS.IFOがありません).";
    case PreviewFailure::CannotPlay: return folder + " はDVD-Videoのディスクとして再生できません.";
    case PreviewFailure::PlayerError: return "再生中にエラーが発生しました (" + Text(detail) + ").";
    case PreviewFailure::NoPicture: return "ディスクを読み進めても映像も静止画も現れないため, 再生を止めました.";
    case PreviewFailure::HelperMissing: return "プレビュー用のプログラム brambling-preview が見つかりません.";
    case PreviewFailure::HelperCrashed: return "このディスクでプレビュー用のプログラムが異常終了しました.";
    case PreviewFailure::HelperAborted: return "このディスクはプレーヤー(libdvdnav)が再生を中止しました.";
    case PreviewFailure::HelperHung: return "プレビュー用のプログラムが応答しないため, 停止しました.";
    case PreviewFailure::HelperBroken: return "プレビュー用のプログラムが正しく応答しません.";
    case PreviewFailure::None: break;
  }
  return Text(detail);
}

DiscPreviewWindow::DiscPreviewWindow(std::unique_ptr<PreviewSession> engine, const QString& folder, QWidget* parent,
                                     const PreviewSessionOptions& options)
    : QWidget(parent, Qt::Window), engine_(std::move(engine)), folder_(folder), options_(options) {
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
  playAgain_ = new QPushButton("▶ 最初から再生", this);
  playAgain_->setObjectName("playAgainButton");
  playAgain_->setFocusPolicy(Qt::NoFocus);
  playAgain_->setEnabled(false);
  connect(playAgain_, &QPushButton::clicked, this, [this] { PlayAgain(); });
  remote->addWidget(playAgain_, 5, 0, 1, 3);
  remote->setRowStretch(6, 1);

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
  if (!engine_) return;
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
        ShowPicture();
        EndPlayback("再生は終了しました");
        return;
      case PreviewEventKind::Error: EndPlayback(PreviewFailureText(event.failure, folder_, event.error)); return;
      default: UpdateStatus(); break;
    }
  }
  if (changed) ShowPicture();
}

void DiscPreviewWindow::EndPlayback(const QString& why) {
  clock_.stop();
  stillTimer_.stop();
  resting_ = true;
  ended_ = true;
  lastState_ = engine_->state();
  if (engine_->Failed()) {
    // The helper is gone: nothing more to ask it.
    lastState_.domain = PlaybackDomain::Stopped;
    lastState_.buttons.clear();
    lastState_.still = 0;
    engine_.reset();
  }
  lastAction_ = why + "  |  何かキーを押すと最初から再生します";
  playAgain_->setEnabled(true);
  UpdateStatus();
}

void DiscPreviewWindow::PlayAgain() {
  clock_.stop();
  stillTimer_.stop();
  engine_.reset();  // the old helper ends before the new one starts
  std::string error;
  PreviewFailure failure = PreviewFailure::None;
  engine_ = PreviewSession::Open(folder_.toStdString(), &error, &failure, options_);
  if (!engine_) {
    resting_ = ended_ = true;
    lastState_ = PlaybackState{};
    lastAction_ = PreviewFailureText(failure, folder_, error) + "  |  何かキーを押すと最初から再生します";
    playAgain_->setEnabled(true);
    UpdateStatus();
    return;
  }
  ended_ = false;
  playAgain_->setEnabled(false);
  lastAction_.clear();
  UpdateStatus();
  Play();
}

void DiscPreviewWindow::OnStillRunOut() {
  if (!engine_) return;
  engine_->EndStill();
  if (engine_->Failed()) {
    EndPlayback(PreviewFailureText(engine_->failure(), folder_, engine_->failureText()));
    return;
  }
  Play();
}

void DiscPreviewWindow::After(const KeyOutcome& outcome, bool resumes) {
  if (engine_->Failed()) {
    EndPlayback(PreviewFailureText(engine_->failure(), folder_, engine_->failureText()));
    return;
  }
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
  if (ended_) {
    PlayAgain();
    return;
  }
  const KeyOutcome outcome = engine_->Press(key);
  const bool moves =
      key == RemoteKey::Up || key == RemoteKey::Down || key == RemoteKey::Left || key == RemoteKey::Right;
  After(outcome, !moves || outcome.activated);
}

void DiscPreviewWindow::OnPointer(int x, int y, bool press) {
  if (ended_) {
    if (press) PlayAgain();
    return;
  }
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
    default:
      if (ended_ && !event->text().isEmpty()) {
        PlayAgain();
        break;
      }
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void DiscPreviewWindow::closeEvent(QCloseEvent* event) {
  clock_.stop();
  stillTimer_.stop();
  QWidget::closeEvent(event);
}

void DiscPreviewWindow::ShowPicture() {
  if (engine_) picture_->Show(engine_->picture(), SampleRange::Full);
}

void DiscPreviewWindow::UpdateStatus() { status_->setText(PreviewStatusText(state(), lastAction_)); }

DiscPreviewWindow* OpenDiscPreview(QWidget* parent, const QString& videoTsHostPath, MessageSink& messages,
                                   const PreviewSessionOptions& options) {
  std::string error;
  PreviewFailure failure = PreviewFailure::None;
  std::unique_ptr<PreviewSession> engine =
      PreviewSession::Open(videoTsHostPath.toStdString(), &error, &failure, options);
  if (!engine) {
    messages.Show(
        "エラー", MessageIcon::Warning,
        "ディスクのプレビューを開けません.\n" + PreviewFailureText(failure, videoTsHostPath, error).toStdString(),
        MessageButtons::Ok);
    return nullptr;
  }
  auto* window = new DiscPreviewWindow(std::move(engine), videoTsHostPath, parent, options);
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

#include "ui/app/main_feature_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "disc/build_messages.h"
#include "ui/app/path_choosers.h"
#include "ui/controls/dialog_controls.h"

namespace brambling {

MainFeatureDialog::MainFeatureDialog(QWidget* parent, Project& project, const HostContext& host, MessageSink& messages)
    : QDialog(parent), project_(project), host_(host), messages_(messages) {
  setObjectName("mainFeatureDialog");
  setWindowTitle("本編の設定");

  length_ = NewList(this, "id101", HalfSecondEntryTexts());
  interval_ = NewList(this, "id102", HalfSecondEntryTexts());
  aspect4x3_ = NewRadio(this, "id110", "4：3");
  aspect16x9_ = NewRadio(this, "id111", "16：9");
  firstPlay_ = NewList(this, "id112", FirstPlayEntryTexts());
  vts_ = NewList(this, "id114", VtsEntryTexts());
  menu_ = NewList(this, "id115", FirstPlayMenuTexts());
  pattern_ = NewList(this, "id113", PlaybackPatternTexts());
  titleCount_ = NewList(this, "id116", TitleCountEntryTexts());
  useFolder_ = NewRadio(this, "id103", "指定ﾌｫﾙﾀﾞのJPEG/BMPﾌｧｲﾙを使用");
  folder_ = NewEdit(this, "id108");
  MakePathField(folder_, host_.drives);
  auto* browse = NewBrowseButton(this, "id109");
  useColour_ = NewRadio(this, "id104", "RGB固定値を使用");
  // Eight characters typed at most; the values' rules limit them to 0..255.
  red_ = NewNumberEdit(this, "id105", 4, 8);
  green_ = NewNumberEdit(this, "id106", 4, 8);
  blue_ = NewNumberEdit(this, "id107", 4, 8);
  auto* defaults = NewCommandButton(this, "id117", "ﾃﾞﾌｫﾙﾄ設定(&D)");
  NewRadioGroup(this, {aspect4x3_, aspect16x9_});
  NewRadioGroup(this, {useFolder_, useColour_});

  auto* grid = new QGridLayout;
  int row = 0;
  auto addRow = [&](const char* label, QWidget* field, const char* after = nullptr) {
    grid->addWidget(NewLabel(this, label), row, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(field);
    if (after) line->addWidget(NewLabel(this, after));
    line->addStretch();
    grid->addLayout(line, row, 1);
    ++row;
  };
  addRow("本編の長さ(各VTS共通)：", length_, "秒(推奨5～15秒)");
  addRow("画像切り替え時間（ﾁｬﾌﾟﾀｰ間隔）：", interval_, "秒(推奨2.0秒)");
  {
    grid->addWidget(NewLabel(this, "本編ｱｽﾍﾟｸﾄ比  ："), row, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(aspect4x3_);
    line->addWidget(aspect16x9_);
    line->addStretch();
    grid->addLayout(line, row++, 1);
  }
  addRow("First Play設定：", firstPlay_);
  {
    grid->addWidget(NewLabel(this, "ﾒﾆｭｰ詳細 ……"), row, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(NewLabel(this, "VTS No.："));
    line->addWidget(vts_);
    line->addSpacing(12);
    line->addWidget(NewLabel(this, "ﾒﾆｭｰの種類："));
    line->addWidget(menu_);
    line->addStretch();
    grid->addLayout(line, row++, 1);
  }
  addRow("再生ﾊﾟﾀｰﾝ：", pattern_);
  addRow("ﾀｲﾄﾙ数指定：", titleCount_);
  {
    grid->addWidget(NewLabel(this, "本編のｿｰｽ："), row, 0);
    grid->addWidget(useFolder_, row++, 1, Qt::AlignLeft);
    auto* line = new QHBoxLayout;
    line->addSpacing(20);
    line->addWidget(NewLabel(this, "入力元ﾌｫﾙﾀﾞ："));
    line->addWidget(folder_, 1);
    line->addWidget(browse);
    grid->addLayout(line, row++, 1);
    grid->addWidget(useColour_, row++, 1, Qt::AlignLeft);
    auto* colour = new QHBoxLayout;
    colour->addSpacing(20);
    colour->addWidget(NewLabel(this, "R："));
    colour->addWidget(red_);
    colour->addWidget(NewLabel(this, "G："));
    colour->addWidget(green_);
    colour->addWidget(NewLabel(this, "B："));
    colour->addWidget(blue_);
    colour->addStretch();
    grid->addLayout(colour, row++, 1);
  }
  grid->setColumnStretch(1, 1);

  auto* notes = new QVBoxLayout;
  notes->addWidget(NewLabel(this, "※ 本編はﾀﾞﾐｰです。本編の時間は可能な限り短く設定してください。"));
  notes->addWidget(NewLabel(this, "※ 本ｿﾌﾄｳｪｱは、ﾒﾆｭｰをｲﾝﾎﾟｰﾄできるｿﾌﾄと併用する必要があります。"));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(6);
  layout->addLayout(notes);
  layout->addSpacing(6);
  layout->addLayout(NewOkCancelRow(this, "設定(&S)", defaults));

  connect(firstPlay_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
  connect(useFolder_, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });

  Show(MainFeatureDialogValuesOf(project_));
}

MainFeatureDialogValues MainFeatureDialog::Values() const {
  MainFeatureDialogValues values;
  values.lengthEntry = length_->currentIndex();
  values.intervalEntry = interval_->currentIndex();
  values.aspect4x3 = aspect4x3_->isChecked();
  values.firstPlayEntry = firstPlay_->currentIndex();
  values.vtsEntry = vts_->currentIndex();
  values.menuEntry = menu_->currentIndex();
  values.patternEntry = pattern_->currentIndex();
  values.titleCountEntry = titleCount_->currentIndex();
  values.useFolder = useFolder_->isChecked();
  // A character CP932 cannot hold makes the folder text unusable: it is
  // refused like any other text that is not a full path.
  values.folderText = DosPathOfTyped(Utf8ToCp932(folder_->text().toStdString()).value_or("?"), host_.drives);
  values.redText = red_->text().toStdString();
  values.greenText = green_->text().toStdString();
  values.blueText = blue_->text().toStdString();
  return values;
}

void MainFeatureDialog::Show(const MainFeatureDialogValues& values) {
  length_->setCurrentIndex(values.lengthEntry);
  interval_->setCurrentIndex(values.intervalEntry);
  aspect4x3_->setChecked(values.aspect4x3);
  aspect16x9_->setChecked(!values.aspect4x3);
  firstPlay_->setCurrentIndex(values.firstPlayEntry);
  vts_->setCurrentIndex(values.vtsEntry);
  menu_->setCurrentIndex(values.menuEntry);
  pattern_->setCurrentIndex(values.patternEntry);
  titleCount_->setCurrentIndex(values.titleCountEntry);
  useFolder_->setChecked(values.useFolder);
  useColour_->setChecked(!values.useFolder);
  folder_->setText(FromProjectText(values.folderText));
  red_->setText(QString::fromStdString(values.redText));
  green_->setText(QString::fromStdString(values.greenText));
  blue_->setText(QString::fromStdString(values.blueText));
  UpdateEnabled();
}

void MainFeatureDialog::UpdateEnabled() {
  const MainFeatureDialogValues values = Values();
  vts_->setEnabled(values.MenuDetailEnabled());
  menu_->setEnabled(values.MenuDetailEnabled());
  folder_->setEnabled(values.FolderBoxEnabled());
  for (QLineEdit* component : {red_, green_, blue_}) component->setEnabled(values.ColourBoxesEnabled());
}

void MainFeatureDialog::OnDefaults() {
  MainFeatureDialogValues values = Values();
  ApplyMainFeatureDefaults(values);
  // The folder text stays exactly as it stands, also when it holds a
  // character CP932 cannot.
  const QString folder = folder_->text();
  Show(values);
  folder_->setText(folder);
}

void MainFeatureDialog::OnBrowse() {
  std::string folder = Utf8ToCp932(folder_->text().toStdString()).value_or(std::string());
  if (ChooseFolder(this, host_, "入力元フォルダ選択", folder)) folder_->setText(FromProjectText(folder));
}

void MainFeatureDialog::accept() {
  if (RefuseTextsOutsideCp932(this, &messages_)) return;
  if (StoreMainFeatureSettings(Values(), project_) == StoreResult::FolderNotFull) {
    messages_.Error(WithDriveMapLine(kInputFolderNotFullMessage));
    return;
  }
  QDialog::accept();
}

int RunMainFeatureDialog(QWidget* parent, Project& project, const HostContext& host, MessageSink& messages) {
  MainFeatureDialog dialog(parent, project, host, messages);
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace brambling

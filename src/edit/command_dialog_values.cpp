#include "edit/command_dialog_values.h"

#include <algorithm>
#include <cstdio>

#include "base/text_fields.h"
#include "edit/edit_messages.h"
#include "model/item_boxes.h"

namespace brambling {

namespace {

constexpr int kMenuRows = 10;
constexpr int kLinkRows = 4;
constexpr int kScrollRows = 5;

struct IncrementRule {
  bool secondParameter;
  int cap;  // list position
};

// Which parameter "ｲﾝｸﾘﾒﾝﾄ" advances for record 0's category.
bool IncrementRuleOf(int category, IncrementRule& rule) {
  switch (category) {
    case PlayTitle:
    case PlayVtsTitle: rule = {false, 98}; return true;
    case PlayVtsChapter: rule = {true, 98}; return true;
    case RootMenu:
    case ChapterMenu:
    case AudioMenu:
    case SubtitleMenu:
    case AngleMenu: rule = {false, 98}; return true;
    case SelectAudio: rule = {false, 7}; return true;
    case SelectSubtitle: rule = {false, 31}; return true;  // never the last entry, subtitle stream 32
    case SelectAngle: rule = {false, 8}; return true;
    default: return false;
  }
}

std::vector<std::string> CategoryTexts() {
  std::vector<std::string> texts;
  for (int c = 0; c < kCommandCategoryCount; ++c) texts.emplace_back(CommandCategoryText(c));
  return texts;
}

int SelectedIn(const ParameterList& list, int value) {
  if (!list.enabled) return 0;
  return value >= 0 && value < static_cast<int>(list.entries.size()) ? value : -1;
}

void CopyParameters(const SlotCommand& from, SlotCommand& to) {
  to.category = from.category;
  to.parameter1 = from.parameter1;
  to.parameter2 = from.parameter2;
  to.spare = from.spare;
}

}  // namespace

CommandDialogButtonIds CommandDialogButtonIdsOf(CommandDialogKind kind) {
  if (kind == CommandDialogKind::MenuButtons) return {105, 106, 107, 108};
  return {0, 0, 105, 106};
}

CommandDialogModel::CommandDialogModel(const Project& project, CommandDialogKind kind, int page, int button)
    : kind_(kind),
      page_(page),
      clicked_(button),
      rows_(kind == CommandDialogKind::MenuButtons ? kMenuRows : kLinkRows) {
  const MenuPage& p = project.pages[page];
  menuButtonCount_ = MenuButtonCountOf(p);
  titleSetPage_ = p.domain == TitleSet;
  vtsIndex_ = p.vtsIndex;
  const int count = kind == CommandDialogKind::MenuButtons ? menuButtonCount_ : LinkButtonCountOf(p);
  const int first =
      FirstSlotOf(project, page) + (kind == CommandDialogKind::MenuButtons ? kMenuSlotBase : kLinkSlotBase);
  for (int i = 0; i < count; ++i) records_.push_back(project.slotCommand[first + i]);
  views_.resize(rows_);
  top_ = std::max(button, 0) / rows_ * rows_;
  RefreshRows();
}

const char* CommandDialogModel::Title() const {
  return kind_ == CommandDialogKind::MenuButtons ? kMenuButtonCommandsTitle : kLinkButtonCommandsTitle;
}

SlotCommand* CommandDialogModel::RecordOf(int row) {
  const int i = top_ + row;
  if (row < 0 || row >= rows_ || i >= static_cast<int>(records_.size())) return nullptr;
  return &records_[i];
}

void CommandDialogModel::RefreshRows() {
  const int count = static_cast<int>(records_.size());
  for (int r = 0; r < rows_; ++r) {
    const int i = top_ + r;
    CommandRowView& view = views_[r];
    char number[16];
    std::snprintf(number, sizeof number, i == clicked_ ? "◆%02u" : "  %02u", static_cast<unsigned>(i + 1));
    view = CommandRowView{};
    view.number = number;
    if (i >= count) {
      view.categories = {kNoParameterText};
      view.categorySelected = 0;
      view.parameter1 = {{kNoParameterText}, false};
      view.parameter2 = {{kNoParameterText}, false};
      view.code = kNoParameterText;
      continue;
    }
    view.inUse = true;
    view.categories = CategoryTexts();
    const int category = records_[i].category;
    view.categorySelected = category < kCommandCategoryCount ? category : -1;
    FillParameters(r);
  }
}

void CommandDialogModel::FillParameters(int row) {
  SlotCommand& record = *RecordOf(row);
  CommandRowView& view = views_[row];
  view.parameter1 = FirstParameterList(record.category);
  view.parameter1Selected = SelectedIn(view.parameter1, record.parameter1);
  view.codeEditable = record.category == HexCommand;
  FillSecond(row);
}

void CommandDialogModel::FillSecond(int row) {
  SlotCommand& record = *RecordOf(row);
  CommandRowView& view = views_[row];
  view.parameter2 = SecondParameterList(record.category, record.parameter1);
  view.parameter2Selected = SelectedIn(view.parameter2, record.parameter2);
  UpdateCode(row);
}

void CommandDialogModel::UpdateCode(int row) {
  SlotCommand& record = *RecordOf(row);
  NavCommand stored;
  std::copy(record.command, record.command + 8, stored.begin());
  const int buttonNumber = RowButtonNumber(kind_, top_ + row, menuButtonCount_);
  views_[row].code = CommandDisplayText(record.category, record.parameter1, record.parameter2, stored, buttonNumber);
  if (std::optional<NavCommand> bytes = ParseCommandText(views_[row].code))
    std::copy(bytes->begin(), bytes->end(), record.command);
}

void CommandDialogModel::ChangeCategory(int row, int category) {
  SlotCommand* record = RecordOf(row);
  if (!record || category < 0 || category >= kCommandCategoryCount) return;
  if (category != record->category) {
    record->category = static_cast<uint8_t>(category);
    record->parameter1 = 0;
    record->parameter2 = 0;
    // The page's own title set comes preselected.
    if (category >= RootMenu && category <= AngleMenu && titleSetPage_)
      record->parameter1 = static_cast<uint8_t>(vtsIndex_);
  }
  views_[row].categorySelected = category;
  FillParameters(row);
}

void CommandDialogModel::ChangeParameter1(int row, int entry) {
  SlotCommand* record = RecordOf(row);
  if (!record || !views_[row].parameter1.enabled) return;
  if (entry < 0 || entry >= static_cast<int>(views_[row].parameter1.entries.size())) return;
  record->parameter1 = static_cast<uint8_t>(entry);
  if (record->category == PageOrPgc) record->parameter2 = 0;
  views_[row].parameter1Selected = entry;
  FillSecond(row);
}

void CommandDialogModel::ChangeParameter2(int row, int entry) {
  SlotCommand* record = RecordOf(row);
  if (!record || !views_[row].parameter2.enabled) return;
  if (entry < 0 || entry >= static_cast<int>(views_[row].parameter2.entries.size())) return;
  record->parameter2 = static_cast<uint8_t>(entry);
  views_[row].parameter2Selected = entry;
  UpdateCode(row);
}

void CommandDialogModel::TypeCode(int row, const std::string& text) {
  if (!RecordOf(row)) return;
  views_[row].code = text;
}

bool CommandDialogModel::ValidateRows(MessageSink& sink) {
  for (int r = 0; r < rows_; ++r) {
    SlotCommand* record = RecordOf(r);
    if (!record) continue;
    std::optional<NavCommand> bytes = ParseCommandText(views_[r].code);
    if (!bytes) {
      sink.Error(CommandCodeErrorText(top_ + r + 1));
      return false;
    }
    std::copy(bytes->begin(), bytes->end(), record->command);
  }
  return true;
}

bool CommandDialogModel::ScrollUp(MessageSink& sink) {
  if (!ValidateRows(sink)) return false;
  if (top_ > 0) {
    top_ = std::max(top_ - kScrollRows, 0);
    RefreshRows();
  }
  return true;
}

bool CommandDialogModel::ScrollDown(MessageSink& sink) {
  if (!ValidateRows(sink)) return false;
  if (static_cast<int>(records_.size()) - 1 >= top_ + kScrollRows) {
    top_ += kScrollRows;
    RefreshRows();
  }
  return true;
}

void CommandDialogModel::Increment() {
  IncrementRule rule;
  if (!records_.empty() && IncrementRuleOf(records_[0].category, rule)) {
    const SlotCommand first = records_[0];
    for (std::size_t i = 1; i < records_.size(); ++i) {
      SlotCommand& record = records_[i];
      CopyParameters(first, record);
      const int i32 = static_cast<int>(i);
      if (rule.secondParameter) {
        record.parameter2 = static_cast<uint8_t>(std::min(first.parameter2 + i32, rule.cap));
      } else {
        record.parameter1 = static_cast<uint8_t>(std::min(first.parameter1 + i32, rule.cap));
      }
    }
  }
  RefreshRows();
}

void CommandDialogModel::Copy() {
  for (std::size_t i = 1; i < records_.size(); ++i) CopyParameters(records_[0], records_[i]);
  RefreshRows();
}

bool CommandDialogModel::Set(MessageSink& sink) { return ValidateRows(sink); }

void CommandDialogModel::StoreInto(Project& project) const {
  const int first =
      FirstSlotOf(project, page_) + (kind_ == CommandDialogKind::MenuButtons ? kMenuSlotBase : kLinkSlotBase);
  for (std::size_t i = 0; i < records_.size(); ++i) project.slotCommand[first + static_cast<int>(i)] = records_[i];
}

}  // namespace brambling

#include "edit/check_rules.h"

#include <algorithm>
#include <iterator>

namespace brambling {

std::string CheckStatusText(int findingCount) {
  if (findingCount <= 0) return kNoFindingsText;
  return std::to_string(findingCount) + kFindingCountTail;
}

FindingSelection SelectionOfFinding(const CheckFinding& finding) {
  switch (finding.item) {
    case FindingItem::Label: return {ItemKind::Label, finding.index};
    case FindingItem::MenuButton: return {ItemKind::MenuButton, finding.index};
    case FindingItem::LinkButton: return {ItemKind::LinkButton, finding.index};
    default: return {};
  }
}

std::vector<CheckFinding> ButtonChangingFindings(const std::vector<CheckFinding>& findings) {
  std::vector<CheckFinding> changing;
  std::copy_if(findings.begin(), findings.end(), std::back_inserter(changing),
               [](const CheckFinding& f) { return f.changesButton; });
  return changing;
}

std::string ContinueQuestionText(const std::vector<CheckFinding>& buttonFindings) {
  std::string text = kDisobeyingButtonsLine;
  const int count = static_cast<int>(buttonFindings.size());
  for (int i = 0; i < std::min(count, kQuestionFindingLines); ++i) text += FindingLine(buttonFindings[i]) + "\n";
  if (count > kQuestionFindingLines) text += kMoreFindingsLead + std::to_string(count) + kMoreFindingsTail;
  return text + "\n" + kContinueQuestion;
}

bool ConfirmBuildAfterCheck(const std::vector<CheckFinding>& findings, MessageSink& messages) {
  const std::vector<CheckFinding> changing = ButtonChangingFindings(findings);
  return changing.empty() || messages.AskYesNo(ContinueQuestionText(changing));
}

}  // namespace brambling

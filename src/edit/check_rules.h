// What the application makes of the check's findings: the findings
// window's status line and the question the build asks first when some
// button will not do what its command says.
#pragma once

#include <string>
#include <vector>

#include "base/message_sink.h"
#include "disc/disc_check.h"
#include "edit/edit_messages.h"
#include "edit/hit_testing.h"

namespace brambling {

// Findings the question lists before "…".
inline constexpr int kQuestionFindingLines = 5;

// "3 件の指摘があります." or kNoFindingsText.
std::string CheckStatusText(int findingCount);

// The item of a finding the editor selects when it opens on the finding's
// page: its label, menu button or link button; nothing for the others.
struct FindingSelection {
  ItemKind kind = ItemKind::None;
  int index = -1;
};
FindingSelection SelectionOfFinding(const CheckFinding& finding);

// The findings whose button will not do what its command says, in order.
std::vector<CheckFinding> ButtonChangingFindings(const std::vector<CheckFinding>& findings);

// A heading, the first kQuestionFindingLines findings' lines, "…（全 n 件）"
// when there are more, and kContinueQuestion.
std::string ContinueQuestionText(const std::vector<CheckFinding>& buttonFindings);

// Before the build: asks kContinueQuestion only when some finding changes
// a button. true: build; false: answered No (nothing else is shown).
bool ConfirmBuildAfterCheck(const std::vector<CheckFinding>& findings, MessageSink& messages);

}  // namespace brambling

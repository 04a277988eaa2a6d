#include "edit/main_window_rules.h"

#include <cstdio>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "base/text_fields.h"
#include "edit/edit_messages.h"
#include "model/page_store.h"

namespace brambling {

namespace {

int32_t AspectOf(bool wide) { return wide ? Aspect16x9 : Aspect4x3; }

std::string Decimal(int value) { return std::to_string(value); }

}  // namespace

MainWindowView MainWindowViewOf(Project& project) {
  project.vtsScroll = ClampInt(project.vtsScroll, 0, kLastVtsScroll);
  const MenuPageCounts counts = CountMenuPages(project);
  MainWindowView view;
  view.titlePageCount = Decimal(counts.titlePages);
  view.firstPlay =
      counts.firstPlayPage > 0 ? kFirstPlayPageLead + Decimal(counts.firstPlayPage) : std::string(kNoFirstPlayText);
  view.checks.titleMenu = project.menuAspect[0] != Aspect4x3;
  for (int r = 0; r < kVtsRows; ++r) {
    char number[8];
    std::snprintf(number, sizeof number, "VTS%02u", static_cast<unsigned>(project.vtsScroll + 1 + r));
    view.vtsNumbers[r] = number;
    for (int k = 0; k < kMenuKinds; ++k) view.pageCounts[r][k] = Decimal(counts.rows[r][k]);
    view.checks.rows[r] = project.menuAspect[project.vtsScroll + 1 + r] != Aspect4x3;
  }
  return view;
}

void CaptureAspectChecks(Project& project, const AspectChecks& checks) {
  project.vtsScroll = ClampInt(project.vtsScroll, 0, kLastVtsScroll);
  project.menuAspect[0] = AspectOf(checks.titleMenu);
  for (int r = 0; r < kVtsRows; ++r) project.menuAspect[project.vtsScroll + 1 + r] = AspectOf(checks.rows[r]);
}

std::array<bool, 6> WideBoxesOf(const AspectChecks& checks) {
  std::array<bool, 6> boxes{};
  boxes[0] = checks.titleMenu;
  for (int r = 0; r < kVtsRows; ++r) boxes[1 + r] = checks.rows[r];
  return boxes;
}

int ScrolledUp(int vtsScroll) {
  if (vtsScroll <= 5) return 0;
  if (vtsScroll >= kLastVtsScroll) return 90;
  return vtsScroll - 5;
}

int ScrolledDown(int vtsScroll) { return vtsScroll >= 90 ? kLastVtsScroll : vtsScroll + 5; }

std::optional<MenuButtonTarget> MenuButtonTargetOf(int controlId) {
  if (controlId == kTitleMenuButtonId) return MenuButtonTarget{};
  const int offset = controlId - kFirstVtsMenuButtonId;
  if (offset < 0 || offset >= kVtsRows * kMenuKinds) return std::nullopt;
  return MenuButtonTarget{TitleSet, offset % 5, offset / 5};
}

std::optional<int> PrepareMenuPage(Project& project, const AspectChecks& checks, const MenuButtonTarget& target,
                                   MessageSink& messages) {
  CaptureAspectChecks(project, checks);
  const bool titleMenu = target.domain == TitleMenu;
  const int vtsIndex = titleMenu ? 0 : project.vtsScroll + target.row;
  const int kind = titleMenu ? KindRoot : target.kind;
  const MenuLocation menu = FindMenu(project, target.domain, vtsIndex, kind);
  if (menu.found) return menu.index;
  if (!messages.AskYesNo(kNewPageQuestion)) return std::nullopt;
  if (InsertPageChecked(project, menu.index, target.domain, vtsIndex, kind, SlotLimitWording::MainWindow, messages) !=
      kInsertDone)
    return std::nullopt;
  return menu.index;
}

bool DiscardAllMenus(Project& project, MessageSink& messages) {
  if (!messages.AskYesNo(kDiscardAllQuestion)) return false;
  project.vtsScroll = 0;
  project.pageCount = 0;
  return true;
}

bool InitialiseEverything(Project& project, MessageSink& messages) {
  if (!messages.AskYesNo(kInitialiseQuestion)) return false;
  ResetSettings(project);
  return true;
}

void TakeOverOutputFolder(Project& project, std::string_view outputFolderText) {
  SetFieldText(project.outputFolder, outputFolderText.substr(0, SjisCutLength(outputFolderText, kMaxDosPath)));
  SetFieldText(project.workOutputFolder, EnsureTrailingBackslash(FieldText(project.outputFolder)));
}

bool ConfirmLeave(const Project& project, MessageSink& messages) {
  return project.pageCount <= 0 || messages.AskYesNo(kLeaveQuestion);
}

}  // namespace brambling

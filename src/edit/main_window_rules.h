// The main window's rules apart from its widgets: what it shows of the
// Project, the six "16：9" boxes, scrolling the five title-set rows, opening
// a menu (making its first page on request), discarding all menus,
// initialising everything, and what leaving takes over.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/message_sink.h"
#include "edit/edit_messages.h"
#include "model/project.h"

namespace brambling {

inline constexpr int kVtsRows = 5;
inline constexpr int kMenuKinds = 5;
// The highest vtsScroll: rows VTS95..VTS99.
inline constexpr int kLastVtsScroll = kDomainCount - 1 - kVtsRows;  // 94

// The six "16：9" boxes: the title menu's (155), then rows 0..4 (149 + r).
struct AspectChecks {
  bool titleMenu = false;
  std::array<bool, kVtsRows> rows{};
  bool operator==(const AspectChecks&) const = default;
};

// Every count, label and box the main window shows (UTF-8).
struct MainWindowView {
  std::string titlePageCount;                                            // 1001
  std::string firstPlay;                                                 // 1002
  std::array<std::string, kVtsRows> vtsNumbers;                          // 1500 + r
  std::array<std::array<std::string, kMenuKinds>, kVtsRows> pageCounts;  // 2000 + 10r + k
  AspectChecks checks;                                                   // 155, 149 + r
};

// A vtsScroll from a foreign project file is brought into 0..94 first, so
// that the rows never name a title set the disc cannot have.
MainWindowView MainWindowViewOf(Project& project);

// menuAspect of the title menu and of the five rows from vtsScroll + 1:
// 3 for a box that is on, else 2.
void CaptureAspectChecks(Project& project, const AspectChecks& checks);
// The six boxes as the build request carries them.
std::array<bool, 6> WideBoxesOf(const AspectChecks& checks);

// "↑" and "↓": 1-5, 6-10, ... 86-90, 91-95 and last 95-99.
int ScrolledUp(int vtsScroll);
int ScrolledDown(int vtsScroll);

// The menu an "編集" button opens: 154 the title menu; 124 + r root,
// 129 + r chapter, 134 + r audio, 139 + r subtitle, 144 + r angle of row r.
struct MenuButtonTarget {
  int domain = TitleMenu;
  int row = 0;
  int kind = KindRoot;
};
std::optional<MenuButtonTarget> MenuButtonTargetOf(int controlId);
inline constexpr int kTitleMenuButtonId = 154;
inline constexpr int kFirstVtsMenuButtonId = 124;
inline int VtsMenuButtonId(int row, int kind) { return kFirstVtsMenuButtonId + 5 * kind + row; }

// The first steps of opening a menu: the boxes taken over, then its first
// page, made after the new-page question when the menu has none (with the
// page and item limits). The page to edit, or nullopt when nothing is to be
// opened (No, or a limit's message shown).
std::optional<int> PrepareMenuPage(Project& project, const AspectChecks& checks, const MenuButtonTarget& target,
                                   MessageSink& messages);

// After the question: vtsScroll 0 and no pages. false when answered No.
bool DiscardAllMenus(Project& project, MessageSink& messages);
// After the question: the settings' defaults, vtsScroll 0 and no pages
// (folders and fonts stay). false when answered No.
bool InitialiseEverything(Project& project, MessageSink& messages);

// outputFolder = the field's text (CP932, at most 259 bytes, cut on a
// character boundary); workOutputFolder = the same with a trailing backslash.
void TakeOverOutputFolder(Project& project, std::string_view outputFolderText);
// Leaving asks "終了しますか？" only when pages exist. true: leave.
bool ConfirmLeave(const Project& project, MessageSink& messages);

}  // namespace brambling

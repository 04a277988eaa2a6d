// Whole-page operations of the editor's menu: the page clipboard, deleting
// and adding pages, stepping within the menu, the blind-menu and First Play
// flags with the display time, files dropped on the page, and the page
// counter and window title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/message_sink.h"
#include "edit/edit_messages.h"
#include "edit/menu_identity.h"
#include "edit/page_geometry.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

// The clipboard holds a page record and 52 slots: the 20 fixed slots and at
// most 32 menu buttons.
inline constexpr int kClipboardMenuButtons = kClipboardSlots - kSlotsPerPageFixed;

// Where the editor goes after a page operation.
struct PageOutcome {
  bool keep = false;   // false: refused or answered No, nothing changed
  int current = -1;    // the page to show
  bool close = false;  // the menu has no page left: the editor closes
};

// "複製→CLIP": the page record and its whole run into the clipboard. A page
// with more menu buttons than the clipboard holds is refused with its
// message (nothing is written past the 52 clipboard slots).
bool CopyPageToClipboard(Project& project, int page, MessageSink& sink);
// "削除→CLIP": the question, the copy, then the page deleted as "ﾍﾟｰｼﾞ削除"
// deletes it (without its question).
PageOutcome CutPage(Project& project, const MenuIdentity& menu, int current, MessageSink& sink);
// "CLIP→挿入" (before) and "CLIP→追加" (after): the clipboard page takes the
// edited menu's domain, vtsIndex and kind; its slots go in with it. Nothing
// happens while the clipboard is empty; the page and slot limits first.
PageOutcome PastePage(Project& project, const MenuIdentity& menu, int current, bool after, MessageSink& sink);
// "ﾍﾟｰｼﾞ削除": the question (when ask), RemovePage, then the page now at the
// index if it is still of the menu, else the one before it, else close.
PageOutcome DeletePage(Project& project, const MenuIdentity& menu, int current, bool ask, MessageSink& sink);
// "新ﾍﾟｰｼﾞ追加": the question, the limits, a new page after the current one.
PageOutcome NewPage(Project& project, const MenuIdentity& menu, int current, MessageSink& sink);

// "前ﾍﾟｰｼﾞ" / "次ﾍﾟｰｼﾞ": the neighbour when it belongs to the menu, else current.
int PreviousPageOf(const Project& project, const MenuIdentity& menu, int current);
int NextPageOf(const Project& project, const MenuIdentity& menu, int current);

// The blind flag of a page where BlindAllowed is 0 is cleared when the page
// is shown; true when it had to be.
bool ClearBlindWhereNotAllowed(Project& project, int page);
void SetBlind(Project& project, int page, bool blind);
// Checking clears the First Play bit on every page and sets it on this one;
// unchecking clears it here. Title-menu pages only.
void SetFirstPlay(Project& project, int page, bool firstPlay);
// The combo's entry 0..59 (" 1" ... " 60" seconds) into the low byte.
void SetDisplayTime(Project& project, int page, int entry);
std::vector<std::string> DisplayTimeTexts();

// A file dropped at a client point (host path as the desktop gives it).
struct DropOutcome {
  bool changed = false;  // raise the editor and repaint everything
};
// Only an existing ".jpg" or ".bmp" file (either case) is taken: the first
// label whose box holds the point gets it as its picture, else, after
// "ページ背景を置き換えますか？", the page background. Ignored while a build runs.
DropOutcome DropFile(Project& project, int page, std::string_view hostPath, ClientPoint point, bool buildRunning,
                     const DriveMap& drives, MessageSink& sink);
bool HasPictureExtension(std::string_view path);

// "%u／%u": the page's position in its run of menu pages, and the run's length.
struct PageCounter {
  int position = 0;
  int total = 0;
};
PageCounter PageCounterOf(const Project& project, const MenuIdentity& menu, int current);
std::string PageCounterText(const PageCounter& counter);
// "タイトルメニューの編集   Page %d", "ルートメニューの編集   VTS %02u   Page %d", ...
std::string EditorTitleOf(const MenuIdentity& menu, int position);

// What the page controls of the editor show for the current page.
struct EditorControls {
  std::string title;
  std::string counter;
  bool pasteEnabled = false;
  bool blindVisible = false;
  bool blindChecked = false;
  bool firstPlayVisible = false;  // with the display-time combo and its two labels
  bool firstPlayChecked = false;
  bool displayTimeEnabled = false;
  int displayTimeEntry = 0;
  bool operator==(const EditorControls&) const = default;
};
EditorControls EditorControlsOf(const Project& project, const MenuIdentity& menu, int current);

}  // namespace brambling

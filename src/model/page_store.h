// The page store: the ordered MenuPage records of the Project and the slot
// runs they own. Menus are runs of consecutive pages with equal domain and,
// on TitleSet pages, equal vtsIndex and kind. Every primitive keeps the page
// order (title menu first, then title sets by vtsIndex, then by kind) and
// moves slots together with their pages.
#pragma once

#include <cstdint>

#include "base/message_sink.h"
#include "model/model_messages.h"
#include "model/project.h"

namespace brambling {

// The limit messages the callers show are in model/model_messages.h.

// InsertPage results.
inline constexpr int kInsertDone = 0;
inline constexpr int kInsertNoSlots = 1;    // the 21 new slots would exceed 3,584
inline constexpr int kInsertPageLimit = 2;  // 128 pages in use, or a position outside 0..pageCount

struct MenuLocation {
  bool found;
  int index;  // the menu's first page, or where its first page has to go
};

MenuLocation FindMenu(const Project& project, int domain, int vtsIndex, int kind);

// Inserts a new page with the creation defaults and its 21-slot run. The
// caller checks the page limit first and shows its message; the call still
// refuses (kInsertPageLimit) rather than write past the page array.
int InsertPage(Project& project, int position, int domain, int vtsIndex, int kind);
// Removes the record and its slot run; the freed records and slots at the
// end are not cleared. A page outside 0..pageCount-1 is ignored.
void RemovePage(Project& project, int page);
// Text, command, picture path and font-size byte of one slot. Slots outside
// the store are ignored, as are labels outside 0..15 below.
void MoveSlot(Project& project, int destination, int source);
// The twelve column values and the slot text and picture of label src go to
// label dst of the page whose run starts at firstSlot.
void CopyLabel(Project& project, int page, int firstSlot, int destination, int source);

// Which message the caller of InsertPage shows for a refused slot run.
enum class SlotLimitWording { MainWindow, Editor };
// The page limit check, InsertPage and the refusal's message in one call, as
// the main window and the editor use it. Returns InsertPage's result.
int InsertPageChecked(Project& project, int position, int domain, int vtsIndex, int kind, SlotLimitWording wording,
                      MessageSink& sink);

// What the main window shows: the title menu's page count, its First Play
// page (1-based, 0 when there is none), and the page counts of the five VTS
// rows from vtsScroll on, per kind.
struct MenuPageCounts {
  int titlePages = 0;
  int firstPlayPage = 0;
  int rows[5][5] = {};  // [row][kind]
};
MenuPageCounts CountMenuPages(const Project& project);

// 1 when the page may be a blind menu page: the first page of the project
// (title menu) or the first page of a VTS root menu.
int BlindAllowed(const Project& project, int page);

// Geometry clamps: they keep boxes inside the 720 x 480 frame and never fail.
void ClampLabelBox(int fontSize, int& x, int& y, int& w, int& h);
// count or itemsPerLine below 1 are taken as 1.
void ClampMenuGrid(int count, int itemsPerLine, int horizontal, int fontSize, int& x, int& y, int& w, int& h, int& gapX,
                   int& gapY);
// Origin relative to the bottom-right corner. count below 1 is taken as 1.
void ClampLinkRow(int count, int fontSize, int& x, int& y, int& w, int& h, int& gapX);
inline int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// What InsertPage gives a new page: label 0's twelve column values (here
// written at any label index), the menu-button and link-button blocks, and
// menu button 0's command category and text (CP932).
void SetNewPageLabel(MenuPage& page, int label);
MenuButtonStyle NewPageMenuButtons(int domain, int kind);
LinkButtonStyle NewPageLinkButtons();
uint8_t NewPageMenuButtonCategory(int domain, int kind);
const char* FirstMenuButtonText();

// Name of a menu as label 0 of a new page shows it (CP932).
const char* MenuNameOf(int domain, int kind);

}  // namespace brambling

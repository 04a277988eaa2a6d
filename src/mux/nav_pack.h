// The NAV pack that opens every VOBU: pack header, system header, the PCI
// packet (presentation control: VOBU times and the highlight information of
// the buttons) and the DSI packet (data search: addresses, cell, search
// pointers). Fields are filled into plain structures first and written in
// one pass, in the order and at the offsets of the DVD-Video format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/big_endian.h"
#include "model/project.h"
#include "nav/button_command.h"

namespace brambling {

// Positions within the NAV pack.
inline constexpr int kPciPacketOffset = 38;
inline constexpr int kDsiPacketOffset = 1024;
inline constexpr int kPciDataOffset = 45;    // PCI data byte 0
inline constexpr int kDsiDataOffset = 1031;  // DSI data byte 0
inline constexpr int kPciPacketLength = 980;
inline constexpr int kDsiPacketLength = 1018;
inline constexpr int kHighlightSize = 694;

// Offsets within the DSI data, for the VOBU pointer fix-up.
inline constexpr int kDsiNavPackScr = 0;
inline constexpr int kDsiNextVobuWithVideo = 234;
inline constexpr int kDsiForwardPointers = 238;  // 19 x 4, farthest first
inline constexpr int kDsiNextVobu = 314;
inline constexpr int kDsiPreviousVobu = 318;
inline constexpr int kDsiBackwardPointers = 322;  // 19 x 4, nearest first
inline constexpr int kDsiPreviousVobuWithVideo = 398;
inline constexpr int kSearchPointerCount = 19;

// Search pointer values that name no VOBU.
inline constexpr uint32_t kNoVobu = 0x3FFFFFFF;
inline constexpr uint32_t kNoVobuWithVideo = 0xBFFFFFFF;

// Colour sets of the button colour table (1-based in a button entry).
inline constexpr int kMenuButtonColourSet = 1;
inline constexpr int kLinkButtonColourSet = 2;

struct ButtonColours {
  std::array<uint8_t, 4> selection;  // emphasis 2/1 colours, pattern/background colours, contrasts
  std::array<uint8_t, 4> action;
};

struct ButtonEntry {
  int colourSet = 0;                   // 1..3
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // inclusive pixel box
  int autoAction = 0;                  // 1: activated as soon as selected
  int up = 0, down = 0, left = 0, right = 0;
  NavCommand command{};
};

struct HighlightInfo {
  uint16_t status = 1;  // all new highlight information
  uint32_t startTime = 0;
  uint32_t endTime = 0;
  uint32_t selectionEndTime = 0;
  uint16_t buttonMode = 0x1000;  // one button group, display type 0
  int buttonOffset = 1;
  int buttonCount = 0;
  int numericButtonCount = 0;
  int forcedSelected = 0;
  int forcedActivated = 0;
  std::array<ButtonColours, 3> colours{};
  std::array<ButtonEntry, kMaxButtons> buttons{};  // entries 0 .. buttonCount-1 used
};

struct PciFields {
  uint32_t navPackSector = 0;
  uint32_t vobuStartTime = 0;
  uint32_t vobuEndTime = 0;
  uint32_t sequenceEndTime = 0;
  BcdTime cellElapsed{};
  std::optional<HighlightInfo> highlight;  // none: all 694 bytes 0
};

struct SearchPointers {
  uint32_t nextWithVideo = 0;
  std::array<uint32_t, kSearchPointerCount> forward{};
  uint32_t next = 0;
  uint32_t previous = 0;
  std::array<uint32_t, kSearchPointerCount> backward{};
  uint32_t previousWithVideo = 0;
};

struct DsiFields {
  uint32_t navPackScr = 0;
  uint32_t navPackSector = 0;
  uint32_t vobuEndAddress = 0;
  std::array<uint32_t, 3> referenceEnd{};  // relative sectors, 0 = not set
  int vobNumber = 0;
  int cellNumber = 0;
  BcdTime cellElapsed{};
  uint32_t videoStartTime = 0;
  uint32_t videoEndTime = 0;
  SearchPointers search;
};

// Cell elapsed time of the GOP with index m within its cell (half-seconds).
BcdTime CellElapsedTime(int gopInCell);

// Neighbours of button b (1-based) in a page of n menu buttons in lines of
// perLine, k link buttons after them.
struct ButtonNeighbours {
  int up = 0, down = 0, left = 0, right = 0;
};
ButtonNeighbours NeighboursOf(int b, int menuButtons, int linkButtons, int perLine, bool horizontal);

// Forced selected button from a forced-select code; never beyond the
// buttons there are.
int ForcedSelectedButton(int32_t forcedSelect, int menuButtons, int buttonCount);

// Buttons, colours and commands of an ordinary menu page; m is the GOP
// index within the cell.
HighlightInfo MenuPageHighlight(const Project& project, int page, int gopInCell);
// The one auto-action button of the First Play page; jump is the First
// Play jump the disc can carry out.
HighlightInfo FirstPlayHighlight(const NavCommand& jump, int gopInCell);

// Search pointers of every menu VOBU: none anywhere.
SearchPointers MenuSearchPointers();

// Writes the whole sector: pack header (SCR 0), system header, PCI and DSI.
void WriteNavPack(uint8_t* sector, const PciFields& pci, const DsiFields& dsi);
void WriteHighlight(uint8_t* p, const HighlightInfo& info);

}  // namespace brambling

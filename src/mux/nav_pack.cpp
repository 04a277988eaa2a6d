#include "mux/nav_pack.h"

#include <algorithm>
#include <cstring>

#include "base/frame_buffers.h"
#include "model/item_boxes.h"
#include "mux/program_stream.h"

namespace brambling {

namespace {

constexpr uint32_t kNoEndTime = 0xFFFFFFFF;
constexpr uint32_t kFirstPlayHighlightTicks = 51051;  // start + one GOP, from 0

// Selection or action part of a colour set: emphasis-2/emphasis-1 colour,
// pattern/background colour, emphasis contrasts, pattern/background contrast.
constexpr std::array<uint8_t, 4> ColourPart(uint8_t emphasisColours, uint8_t patternColours, uint8_t emphasisContrasts,
                                            int patternContrast) {
  return {emphasisColours, patternColours, emphasisContrasts, static_cast<uint8_t>(patternContrast << 4)};
}

// Button pixels are palette colour 1 in the subpicture, so the pattern
// colour picks the palette entry a highlighted button shows: menu buttons 1
// (selected) and 5 (activated), link buttons 9 and 13.
std::array<ButtonColours, 3> ColourTable(int menuSelect, int menuActivate, int linkSelect, int linkActivate) {
  return {{
      {ColourPart(0x32, 0x10, 0x77, menuSelect), ColourPart(0x76, 0x54, 0x77, menuActivate)},
      {ColourPart(0xBA, 0x98, 0x77, linkSelect), ColourPart(0xFE, 0xDC, 0x77, linkActivate)},
      {ColourPart(0x32, 0x10, 0x00, 0), ColourPart(0x76, 0x54, 0x00, 0)},
  }};
}

int Contrast(int32_t transparency) { return std::clamp(transparency, 0, 15); }

// A layout box as the inclusive pixel range a player highlights, kept
// inside the frame (the renderer cuts boxes at the frame edge too).
void SetBox(ButtonEntry& entry, const ItemRect& rect) {
  entry.x0 = std::clamp(rect.x, 0, kFrameWidth - 1);
  entry.x1 = std::clamp(rect.x + rect.width - 1, entry.x0, kFrameWidth - 1);
  entry.y0 = std::clamp(rect.y, 0, kFrameHeight - 1);
  entry.y1 = std::clamp(rect.y + rect.height - 1, entry.y0, kFrameHeight - 1);
}

NavCommand SlotNavCommand(const Project& project, int slot) {
  NavCommand command{};
  if (slot < 0 || slot >= kSlotCapacity) return command;
  std::copy(std::begin(project.slotCommand[slot].command), std::end(project.slotCommand[slot].command),
            command.begin());
  return command;
}

// colour set (2), x0 (10), reserved (2), x1 (10)
void PutButtonRange(uint8_t* p, int top2, int from, int to) {
  const uint32_t v = (static_cast<uint32_t>(top2 & 0x3) << 22) | (static_cast<uint32_t>(from & 0x3FF) << 12) |
                     static_cast<uint32_t>(to & 0x3FF);
  p[0] = static_cast<uint8_t>(v >> 16);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v);
}

}  // namespace

BcdTime CellElapsedTime(int gopInCell) {
  const int seconds = gopInCell / 2;
  return MakeBcdTime(seconds / 3600, (seconds % 3600) / 60, seconds % 60, gopInCell % 2 != 0 ? 15 : 0);
}

ButtonNeighbours NeighboursOf(int b, int n, int k, int perLine, bool horizontal) {
  ButtonNeighbours to;
  const int L = std::max(perLine, 1);
  const bool oneLine = L >= n;
  const int r = n % L == 0 ? L : n % L;
  // Corners where the grid meets the link row.
  int A, B, C, D;
  if (!horizontal) {
    A = oneLine ? 1 : n - r + 1;    // top of the last column
    B = n;                          // last button
    C = oneLine ? n : L;            // bottom of the first column
    D = oneLine ? n : (n / L) * L;  // end of the last full column
  } else {
    A = oneLine ? n : L;            // end of the first row
    B = oneLine ? n : (n / L) * L;  // end of the last full row
    C = oneLine ? 1 : n - r + 1;    // start of the last row
    D = n;                          // last button
  }
  if (b > n) {  // link button
    const int j = b - n - 1;
    to.up = n > 0 ? B : b;
    to.down = n > 0 ? A : b;
    to.left = j > 0 ? n + j : (n > 0 ? D : k);
    to.right = j < k - 1 ? n + j + 2 : (n > 0 ? C : 1);
    return to;
  }
  const int i = b - 1;
  const bool links = k > 0;
  const int farthestInStep = b + ((n - b) / L) * L;  // largest b + m x L <= n
  if (!horizontal) {
    const int col = i / L, row = i % L;
    to.up = row > 0 ? b - 1 : (links && b == A ? n + k : std::min(i + L, n));
    to.down = row < L - 1 && b < n ? b + 1 : (links && b == B ? n + 1 : b - row);
    to.left = col > 0 ? b - L : (links && b == C ? n + k : farthestInStep);
    to.right = b + L <= n ? b + L : (links && b == D ? n + 1 : row + 1);
  } else {
    const int col = i % L, row = i / L;
    to.up = row > 0 ? b - L : (links && b == A ? n + k : farthestInStep);
    to.down = b + L <= n ? b + L : (links && b == B ? n + 1 : col + 1);
    to.left = col > 0 ? b - 1 : (links && b == C ? n + k : std::min(i + L, n));
    to.right = col < L - 1 && b < n ? b + 1 : (links && b == D ? n + 1 : b - col);
  }
  return to;
}

int ForcedSelectedButton(int32_t forcedSelect, int menuButtons, int buttonCount) {
  int button;
  if (forcedSelect == 0) {
    button = 0;
  } else if (forcedSelect >= 1 && forcedSelect <= 255) {
    button = forcedSelect;
  } else if (forcedSelect == kForcedFirstMenuButton) {
    button = 1;
  } else if (forcedSelect == kForcedFirstLinkButton) {
    button = menuButtons + 1;
  } else {
    button = buttonCount;  // the last button
  }
  return std::min(button, buttonCount);
}

HighlightInfo MenuPageHighlight(const Project& project, int page, int gopInCell) {
  HighlightInfo info;
  info.startTime = static_cast<uint32_t>(gopInCell) * kGopTicks + kVobStartTicks;
  info.endTime = kNoEndTime;
  info.selectionEndTime = kNoEndTime;
  if (page < 0 || page >= kMaxPages) return info;
  const MenuPage& pg = project.pages[page];
  const int n = MenuButtonCountOf(pg);
  const int k = std::min(LinkButtonCountOf(pg), kMaxButtons - n);
  const int total = n + k;
  const int perLine = MenuGridLineLength(pg);
  const bool horizontal = MenuGridHorizontal(pg);
  info.buttonCount = total;
  info.numericButtonCount = total;
  info.forcedSelected = ForcedSelectedButton(pg.menuButtons.forcedSelect, n, total);
  info.forcedActivated = 0;
  if (total == 0) {
    // A page without buttons has no highlight: the status "all new" with
    // no button is what a player's reader refuses.
    HighlightInfo none;
    none.status = 0;
    none.startTime = none.endTime = none.selectionEndTime = 0;
    none.buttonMode = 0;
    none.buttonOffset = 0;
    return none;
  }
  info.colours =
      ColourTable(Contrast(pg.menuButtons.selectTransparency), Contrast(pg.menuButtons.activateTransparency),
                  Contrast(pg.linkButtons.selectTransparency), Contrast(pg.linkButtons.activateTransparency));
  for (int b = 1; b <= total; ++b) {
    ButtonEntry& entry = info.buttons[b - 1];
    const bool menuButton = b <= n;
    entry.colourSet = menuButton ? kMenuButtonColourSet : kLinkButtonColourSet;
    SetBox(entry, menuButton ? MenuButtonRect(pg, b - 1) : LinkButtonRect(pg, b - n - 1));
    entry.autoAction = 0;
    const ButtonNeighbours to = NeighboursOf(b, n, k, perLine, horizontal);
    entry.up = to.up;
    entry.down = to.down;
    entry.left = to.left;
    entry.right = to.right;
    entry.command = SlotNavCommand(
        project, menuButton ? MenuButtonSlot(project, page, b - 1) : LinkButtonSlot(project, page, b - n - 1));
  }
  return info;
}

HighlightInfo FirstPlayHighlight(const NavCommand& jump, int gopInCell) {
  HighlightInfo info;
  const uint32_t base = static_cast<uint32_t>(gopInCell) * kGopTicks;
  info.startTime = base + kVobStartTicks;
  info.endTime = base + kFirstPlayHighlightTicks;
  info.selectionEndTime = base + kFirstPlayHighlightTicks;
  info.buttonCount = 1;
  info.numericButtonCount = 1;
  info.forcedSelected = 1;
  info.forcedActivated = 0;
  // Pattern contrast 0: the First Play button never shows.
  info.colours = {{
      {{0x32, 0x10, 0x77, 0x0F}, {0x76, 0x54, 0x77, 0x0F}},
      {{0xBA, 0x98, 0x77, 0x0F}, {0xFE, 0xDC, 0x77, 0x0F}},
      {{0x32, 0x10, 0x00, 0x00}, {0x76, 0x54, 0x00, 0x00}},
  }};
  ButtonEntry& entry = info.buttons[0];
  entry.colourSet = kMenuButtonColourSet;
  entry.x0 = 0;
  entry.x1 = 7;
  entry.y0 = 0;
  entry.y1 = 7;
  entry.autoAction = 1;
  entry.up = entry.down = entry.left = entry.right = 1;
  entry.command = jump;
  return info;
}

SearchPointers MenuSearchPointers() {
  SearchPointers search;
  search.nextWithVideo = kNoVobuWithVideo;
  search.forward.fill(kNoVobu);
  search.next = kNoVobu;
  search.previous = kNoVobu;
  search.backward.fill(kNoVobu);
  search.previousWithVideo = kNoVobuWithVideo;
  return search;
}

void WriteHighlight(uint8_t* p, const HighlightInfo& info) {
  PutBe16(p + 0, info.status);                            // hli_ss
  PutBe32(p + 2, info.startTime);                         // hli_s_ptm
  PutBe32(p + 6, info.endTime);                           // hli_e_ptm
  PutBe32(p + 10, info.selectionEndTime);                 // btn_se_e_ptm
  PutBe16(p + 14, info.buttonMode);                       // btn_md
  p[16] = static_cast<uint8_t>(info.buttonOffset);        // btn_ofn
  p[17] = static_cast<uint8_t>(info.buttonCount);         // btn_ns
  p[18] = static_cast<uint8_t>(info.numericButtonCount);  // nsl_btn_ns
  p[19] = 0;                                              // reserved
  p[20] = static_cast<uint8_t>(info.forcedSelected);      // fosl_btnn
  p[21] = static_cast<uint8_t>(info.forcedActivated);     // foac_btnn
  uint8_t* colours = p + 22;                              // btn_colit
  for (const ButtonColours& set : info.colours) {
    std::copy(set.selection.begin(), set.selection.end(), colours);
    std::copy(set.action.begin(), set.action.end(), colours + 4);
    colours += 8;
  }
  const int count = std::clamp(info.buttonCount, 0, kMaxButtons);
  for (int i = 0; i < count; ++i) {
    const ButtonEntry& b = info.buttons[i];
    uint8_t* e = p + 46 + 18 * i;                     // btnit[i]
    PutButtonRange(e + 0, b.colourSet, b.x0, b.x1);   // btn_coln, x_start, x_end
    PutButtonRange(e + 3, b.autoAction, b.y0, b.y1);  // auto_action_mode, y_start, y_end
    e[6] = static_cast<uint8_t>(b.up & 0x3F);
    e[7] = static_cast<uint8_t>(b.down & 0x3F);
    e[8] = static_cast<uint8_t>(b.left & 0x3F);
    e[9] = static_cast<uint8_t>(b.right & 0x3F);
    std::copy(b.command.begin(), b.command.end(), e + 10);
  }
}

void WriteNavPack(uint8_t* sector, const PciFields& pci, const DsiFields& dsi) {
  std::memset(sector, 0, kSectorSize);
  WritePackHeader(sector, 0, 0);
  WriteSystemHeader(sector + kPackHeaderSize);

  WritePesStart(sector + kPciPacketOffset, kPrivateStream2, kPciPacketLength);
  sector[kPciDataOffset - 1] = 0x00;  // substream: PCI
  uint8_t* p = sector + kPciDataOffset;
  PutBe32(p + 0, pci.navPackSector);     // nv_pck_lbn
  PutBe16(p + 4, 0);                     // vobu_cat
  PutBe16(p + 6, 0);                     // reserved
  PutBe32(p + 8, 0);                     // vobu_uop_ctl
  PutBe32(p + 12, pci.vobuStartTime);    // vobu_s_ptm
  PutBe32(p + 16, pci.vobuEndTime);      // vobu_e_ptm
  PutBe32(p + 20, pci.sequenceEndTime);  // vobu_se_e_ptm
  PutBcdTime(p + 24, pci.cellElapsed);   // e_eltm
  // 28 ISRC and 60 non-seamless angle table stay 0.
  if (pci.highlight) WriteHighlight(p + 96, *pci.highlight);  // hli
  // 790 recording information stays 0.

  WritePesStart(sector + kDsiPacketOffset, kPrivateStream2, kDsiPacketLength);
  sector[kDsiDataOffset - 1] = 0x01;  // substream: DSI
  uint8_t* d = sector + kDsiDataOffset;
  PutBe32(d + 0, dsi.navPackScr);                         // nv_pck_scr
  PutBe32(d + 4, dsi.navPackSector);                      // nv_pck_lbn
  PutBe32(d + 8, dsi.vobuEndAddress);                     // vobu_ea
  PutBe32(d + 12, dsi.referenceEnd[0]);                   // vobu_1stref_ea
  PutBe32(d + 16, dsi.referenceEnd[1]);                   // vobu_2ndref_ea
  PutBe32(d + 20, dsi.referenceEnd[2]);                   // vobu_3rdref_ea
  PutBe16(d + 24, static_cast<uint32_t>(dsi.vobNumber));  // vobu_vob_idn
  d[26] = 0;                                              // reserved
  d[27] = static_cast<uint8_t>(dsi.cellNumber);           // vobu_c_idn
  PutBcdTime(d + 28, dsi.cellElapsed);                    // c_eltm
  PutBe16(d + 32, 0);                                     // VOB category
  PutBe32(d + 44, dsi.videoStartTime);                    // vob_v_s_s_ptm
  PutBe32(d + 48, dsi.videoEndTime);                      // vob_v_e_e_ptm
  const SearchPointers& s = dsi.search;
  PutBe32(d + kDsiNextVobuWithVideo, s.nextWithVideo);
  for (int i = 0; i < kSearchPointerCount; ++i) PutBe32(d + kDsiForwardPointers + 4 * i, s.forward[i]);
  PutBe32(d + kDsiNextVobu, s.next);
  PutBe32(d + kDsiPreviousVobu, s.previous);
  for (int i = 0; i < kSearchPointerCount; ++i) PutBe32(d + kDsiBackwardPointers + 4 * i, s.backward[i]);
  PutBe32(d + kDsiPreviousVobuWithVideo, s.previousWithVideo);
}

}  // namespace brambling

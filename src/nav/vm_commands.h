// The DVD-Video virtual machine instructions the build writes, one helper
// each, named as players' disassemblers print them (JumpTT, JumpSS VTSM,
// CallSS VMGM, LinkPGCN, SetSTN, ...). Every helper puts its parameters
// into the bytes the instruction reads them from and leaves every other
// byte 0; a parameter narrower than its field is written as given (callers
// pass the byte they mean).
#pragma once

#include <array>
#include <cstdint>

namespace brambling {

// One DVD-Video navigation command, first byte first.
using NavCommand = std::array<uint8_t, 8>;

// Menu ids of JumpSS and CallSS (the low bits of byte 5) and of a menu's
// entry program chain (entry_id 0x80 | id of pgci_srp_t): the video
// manager's title menu, and the menus of a title set by MenuKind (root,
// chapter, audio, subpicture, angle).
inline constexpr uint8_t kTitleMenuId = 2;
inline constexpr uint8_t kVtsMenuIdOfKind[5] = {3, 7, 5, 4, 6};
// The entry_id of kind's entry program chain: 0x83, 0x87, 0x85, 0x84, 0x86.
constexpr uint8_t VtsMenuEntryOfKind(int kind) { return static_cast<uint8_t>(0x80 | kVtsMenuIdOfKind[kind]); }

// System parameter registers a command reads (SPRMn).
enum Sprm : uint8_t {
  kSprmAudioStream = 1,
  kSprmSubpictureStream = 2,
  kSprmAngle = 3,
  kSprmTitle = 4,  // title number of the volume
  kSprmChapter = 7,
};

// --- Jumps and calls (group 0x30) -------------------------------------------

constexpr NavCommand Exit() { return {0x30, 0x01, 0, 0, 0, 0, 0, 0}; }
// Title ttn of the disc.
constexpr NavCommand JumpTT(uint8_t ttn) { return {0x30, 0x02, 0, 0, 0, ttn, 0, 0}; }
// Title ttn of the current title set.
constexpr NavCommand JumpVtsTT(uint8_t ttn) { return {0x30, 0x03, 0, 0, 0, ttn, 0, 0}; }
// Chapter pttn of title ttn of the current title set.
constexpr NavCommand JumpVtsPtt(uint8_t ttn, uint8_t pttn) { return {0x30, 0x05, 0, pttn, 0, ttn, 0, 0}; }
constexpr NavCommand JumpSSFirstPlay() { return {0x30, 0x06, 0, 0, 0, 0, 0, 0}; }
constexpr NavCommand JumpSSVmgmMenu(uint8_t menuId) {
  return {0x30, 0x06, 0, 0, 0, static_cast<uint8_t>(0x40 | menuId), 0, 0};
}
// Program chain pgcn (1..32767) of the video manager menu domain.
constexpr NavCommand JumpSSVmgmPgcn(uint16_t pgcn) {
  return {0x30, 0x06, static_cast<uint8_t>((pgcn >> 8) & 0x7F), static_cast<uint8_t>(pgcn), 0, 0xC0, 0, 0};
}
// Menu menuId of title set vts, entered for its title ttn.
constexpr NavCommand JumpSSVtsm(uint8_t vts, uint8_t ttn, uint8_t menuId) {
  return {0x30, 0x06, 0, ttn, vts, static_cast<uint8_t>(0x80 | menuId), 0, 0};
}
// Calls return to cell resumeCell of the calling title's program chain.
constexpr NavCommand CallSSVmgmMenu(uint8_t menuId, uint8_t resumeCell) {
  return {0x30, 0x08, 0, 0, resumeCell, static_cast<uint8_t>(0x40 | menuId), 0, 0};
}
constexpr NavCommand CallSSVmgmPgcn(uint16_t pgcn, uint8_t resumeCell) {
  return {0x30, 0x08, static_cast<uint8_t>((pgcn >> 8) & 0x7F), static_cast<uint8_t>(pgcn), resumeCell, 0xC0, 0, 0};
}
// Menu menuId of the current title set.
constexpr NavCommand CallSSVtsm(uint8_t menuId, uint8_t resumeCell) {
  return {0x30, 0x08, 0, 0, resumeCell, static_cast<uint8_t>(0x80 | menuId), 0, 0};
}
// JumpTT ttn when GPRMa equals GPRMb.
constexpr NavCommand JumpTTIfEqual(uint8_t ttn, uint8_t gprmA, uint8_t gprmB) {
  return {0x30, 0x22, 0, 0, 0, ttn, gprmA, gprmB};
}

// --- Links (group 0x20) -----------------------------------------------------

// Program chain pgcn of the current domain (the low byte of the field).
constexpr NavCommand LinkPgcn(uint8_t pgcn) { return {0x20, 0x04, 0, 0, 0, 0, 0, pgcn}; }

// --- Register sets (group 0x40 to 0x70) -------------------------------------

// The link a set instruction ends with (byte 1's low bits, bytes 6 and 7).
struct SetLink {
  uint8_t code, high, low;
};
// Go nowhere, with button highlighted (LinkSubIns LinkNoLink): the cell
// plays on.
constexpr SetLink LinkNoLinkButton(int button) { return {0x01, static_cast<uint8_t>(button * 4), 0x00}; }
// On to program chain pgcn (LinkPGCN).
constexpr SetLink LinkPgcnAfter(uint8_t pgcn) { return {0x04, 0x00, pgcn}; }

// Audio, subpicture and angle streams from the immediate bytes (a byte 0
// leaves its stream unchanged), then the link.
constexpr NavCommand SetStn(uint8_t audio, uint8_t subpicture, uint8_t angle, SetLink link) {
  return {0x51, link.code, 0, audio, subpicture, angle, link.high, link.low};
}
// The highlighted button from GPRMn (its value is button x 1,024).
constexpr NavCommand SetHlBtnnFromGprm(uint8_t gprm) { return {0x46, 0, 0, 0, 0, gprm, 0, 0}; }

// GPRMn := value, += value, -= value, *= value.
constexpr NavCommand MovGprm(uint8_t gprm, uint16_t value) {
  return {0x71, 0, 0, gprm, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0, 0};
}
constexpr NavCommand AddGprm(uint8_t gprm, uint16_t value) {
  return {0x73, 0, 0, gprm, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0, 0};
}
constexpr NavCommand SubGprm(uint8_t gprm, uint16_t value) {
  return {0x74, 0, 0, gprm, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0, 0};
}
constexpr NavCommand MulGprm(uint8_t gprm, uint16_t value) {
  return {0x75, 0, 0, gprm, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0, 0};
}
// GPRMn := SPRMs.
constexpr NavCommand MovGprmFromSprm(uint8_t gprm, Sprm sprm) {
  return {0x61, 0, 0, gprm, 0, static_cast<uint8_t>(0x80 | sprm), 0, 0};
}
// GPRMn := value when GPRMn compares so with the immediate limit (>=, >, <).
enum class Compare : uint8_t { AtLeast = 0xC0, Above = 0xD0, Below = 0xF0 };
constexpr NavCommand MovGprmIf(uint8_t gprm, uint16_t value, Compare compare, uint16_t limit) {
  return {0x71,
          static_cast<uint8_t>(compare),
          gprm,
          gprm,
          static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value),
          static_cast<uint8_t>(limit >> 8),
          static_cast<uint8_t>(limit)};
}

}  // namespace brambling

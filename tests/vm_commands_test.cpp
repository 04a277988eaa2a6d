// The VM instruction helpers against the instruction layout as players
// decode it (command group in byte 0, the operation in byte 1's low bits,
// the operands in their fields): one row per instruction the build writes.
#include "nav/vm_commands.h"

#include <gtest/gtest.h>

#include "support/command_bytes.h"

namespace brambling {
namespace {

using test::Hex;

// Multi-byte operands are stored high byte first: program chain 300 is 0x012C and appears as 01 2C
// in bytes 2 and 3. Two operands of one instruction have separate places, so JumpVTS_PTT carries
// chapter 10 in byte 3 and title 2 in byte 5; a swap of the two would show up here.
TEST(VmCommands, EachInstructionPutsItsOperandsInTheirFields) {
  struct Case {
    const char* instruction;
    NavCommand command;
    // Eight hexadecimal bytes separated by single spaces, the form that Hex must return, since the
    // two are compared as text. Some operands share a byte with other bits: button 3 is shifted
    // left by two and appears as 0C, and system register 7 appears as 87, with the top bit marking
    // a system register.
    const char* bytes;
  } cases[] = {
      {"Exit", Exit(), "30 01 00 00 00 00 00 00"},
      {"JumpTT 5", JumpTT(5), "30 02 00 00 00 05 00 00"},
      {"JumpVTS_TT 3", JumpVtsTT(3), "30 03 00 00 00 03 00 00"},
      {"JumpVTS_PTT title 2 chapter 10", JumpVtsPtt(2, 10), "30 05 00 0A 00 02 00 00"},
      {"JumpSS FP", JumpSSFirstPlay(), "30 06 00 00 00 00 00 00"},
      {"JumpSS VMGM title menu", JumpSSVmgmMenu(kTitleMenuId), "30 06 00 00 00 42 00 00"},
      {"JumpSS VMGM pgc 300", JumpSSVmgmPgcn(300), "30 06 01 2C 00 C0 00 00"},
      {"JumpSS VTSM vts 4 title 1 chapter menu", JumpSSVtsm(4, 1, kVtsMenuIdOfKind[KindChapter]),
       "30 06 00 01 04 87 00 00"},
      {"CallSS VMGM title menu, resume cell 1", CallSSVmgmMenu(kTitleMenuId, 1), "30 08 00 00 01 42 00 00"},
      {"CallSS VMGM pgc 1, resume cell 1", CallSSVmgmPgcn(1, 1), "30 08 00 01 01 C0 00 00"},
      {"CallSS VTSM root menu, resume cell 1", CallSSVtsm(kVtsMenuIdOfKind[KindRoot], 1), "30 08 00 00 01 83 00 00"},
      {"if (g[0] == g[1]) JumpTT 7", JumpTTIfEqual(7, 0, 1), "30 22 00 00 00 07 00 01"},
      {"LinkPGCN 9", LinkPgcn(9), "20 04 00 00 00 00 00 09"},
      {"SetSTN audio 2, LinkNoLink button 3", SetStn(0x82, 0, 0, LinkNoLinkButton(3)), "51 01 00 82 00 00 0C 00"},
      {"SetSTN subpicture 1 shown, LinkPGCN 4", SetStn(0, 0xC0, 0, LinkPgcnAfter(4)), "51 04 00 00 C0 00 00 04"},
      {"SetSTN angle 2", SetStn(0, 0, 0x82, LinkPgcnAfter(1)), "51 04 00 00 00 82 00 01"},
      {"SetHL_BTNN g[0]", SetHlBtnnFromGprm(0), "46 00 00 00 00 00 00 00"},
      {"mov g[1], 1024", MovGprm(1, 1024), "71 00 00 01 04 00 00 00"},
      {"add g[0], 2", AddGprm(0, 2), "73 00 00 00 00 02 00 00"},
      {"sub g[0], 0x40", SubGprm(0, 0x40), "74 00 00 00 00 40 00 00"},
      {"mul g[0], 1024", MulGprm(0, 1024), "75 00 00 00 04 00 00 00"},
      {"mov g[0], s[7]", MovGprmFromSprm(0, kSprmChapter), "61 00 00 00 00 87 00 00"},
      {"if (g[0] >= 8) mov g[0], 0", MovGprmIf(0, 0, Compare::AtLeast, 8), "71 C0 00 00 00 00 00 08"},
      {"if (g[0] < 0x42) mov g[0], 0x41", MovGprmIf(0, 0x41, Compare::Below, 0x42), "71 F0 00 00 00 41 00 42"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the instruction
  // text names the failing one.
  for (const Case& c : cases) EXPECT_EQ(Hex(c.command), c.bytes) << c.instruction;
  // No row above uses the angle menu, so its entry byte is checked on its own: menu id 6 with the
  // top bit set.
  EXPECT_EQ(VtsMenuEntryOfKind(KindAngle), 0x86);
}

}  // namespace
}  // namespace brambling

// NAV packs read back with libdvdread's own NAV reader.
#include "mux/nav_pack.h"

#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "mux/pack_writer.h"
#include "nav/button_command.h"
#include "support/navpack_streams.h"

namespace brambling {
namespace {

using test::MakeFakeGop;
using test::MakeSubpicturePack;
using test::SetUpMenuPage;

// PCI and DSI of a NAV pack as libdvdread reads them, with whatever its
// consistency checks printed on stderr.
struct ReadNav {
  pci_t pci;
  dsi_t dsi;
  std::string complaints;
};

// Reads one sector, which must hold kSectorSize bytes, by pointing file descriptors 1 and 2 at a
// temporary file while libdvdread parses it. The redirection holds for the whole process, so
// anything else printed meanwhile would end up in the complaints too.
ReadNav ReadNavPack(const uint8_t* sector) {
  ReadNav nav;
  // The reader takes a pointer to writable bytes, so it gets a copy and the caller's pack stays
  // const.
  std::vector<uint8_t> copy(sector, sector + kSectorSize);
  // libdvdread reports failed checks on standard output.
  std::fflush(stdout);
  // Text still buffered from earlier output has to leave before the switch, or it would be taken
  // for a complaint.
  std::fflush(stderr);
  // mkstemp writes the final name into this array, so it cannot be a pointer to a literal.
  char path[] = "/tmp/navpack_checks_XXXXXX";
  const int capture = mkstemp(path);
  // The duplicates keep the real outputs open, since dup2 closes what 1 and 2 referred to.
  const int savedOut = dup(1);
  const int savedErr = dup(2);
  dup2(capture, 1);
  dup2(capture, 2);
  navRead_PCI(&nav.pci, copy.data() + kPciDataOffset);
  navRead_DSI(&nav.dsi, copy.data() + kDsiDataOffset);
  // Flushed again before the outputs are restored; otherwise buffered complaints would go to the
  // real output and the pack would seem to pass.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  // Descriptors made by dup2 share one file offset, which now stands after the last complaint, so
  // reading must start over from the beginning.
  lseek(capture, 0, SEEK_SET);
  char buffer[4096];
  ssize_t n;
  while ((n = read(capture, buffer, sizeof buffer)) > 0) nav.complaints.append(buffer, static_cast<std::size_t>(n));
  close(capture);
  unlink(path);
  return nav;
}

// Copies the eight raw command bytes so that tests can compare whole commands with ==.
NavCommand CommandOf(const btni_t& button) {
  NavCommand c;
  std::memcpy(c.data(), button.cmd.bytes, 8);
  return c;
}

// Packs page 0 as a still menu page: one I picture and one subpicture pack.
struct StillVobu {
  PackBuffer buffer;
  VobuCounters counters;
  // Video packs alone, without the NAV pack and the subpicture pack.
  int videoPacks = 0;
};

// Appends one VOBU to vobu.buffer and moves vobu.counters on. The default 5000 bytes cannot fit
// into a single 2048-byte sector, so the picture spans several video packs.
void PackStillPage(const Project& project, StillVobu& vobu, std::size_t gopSize = 5000) {
  const test::FakeGop gop = MakeFakeGop(gopSize, {{150, PictureType::I}});
  const std::vector<uint8_t> subpicture = MakeSubpicturePack();
  VobuSource source;
  source.kind = VobuKind::StillMenuPage;
  source.page = 0;
  source.video = gop.Video();
  source.subpicturePacks = subpicture;
  const uint32_t before = vobu.counters.sector;
  PackGop(project, source, vobu.counters, vobu.buffer, nullptr);
  // The sector counter grows by one per pack; the two taken off are the NAV pack and the
  // subpicture pack. If it goes from 37 to 42, three packs are video.
  vobu.videoPacks = static_cast<int>(vobu.counters.sector - before) - 2;
}

// Every button gets a command of its own so a mix-up shows. The project
// gets title sets 1..6 with a root page each, so that the disc has every
// title and menu the buttons name and the commands keep their bytes.
void GiveEveryButtonACommand(Project& project) {
  for (int v = 0; v < 6; ++v) {
    MenuPage& titleSetPage = project.pages[project.pageCount++];
    titleSetPage.domain = TitleSet;
    // The index counts from 0, so 0..5 are title sets 1..6.
    titleSetPage.vtsIndex = v;
    titleSetPage.kind = KindRoot;
  }
  const MenuPage& page = project.pages[0];
  // The parameter counts from 0 as well; the test below expects it as 1..6 in the compiled
  // command.
  for (int i = 0; i < page.menuButtonCount; ++i) project.slotCommand[MenuButtonSlot(project, 0, i)].parameter1 = i;
  for (int j = 0; j < page.linkButtonCount; ++j) {
    SlotCommand& c = project.slotCommand[LinkButtonSlot(project, 0, j)];
    c.category = RootMenu;  // a title-menu page reaches every title set's menus
    c.parameter1 = static_cast<uint8_t>(j);
  }
  // Runs last because the commands depend on the slots and on the pages that exist by now.
  CompileButtonCommands(project);
}

// Shows that the capture works. The other tests take an empty complaints string as a pass, which
// would mean nothing if failed checks went unheard.
TEST(NavPack, ReaderChecksAreHeard) {
  std::vector<uint8_t> sector(kSectorSize, 0);
  sector[kPciDataOffset + 96 + 1] = 1;  // highlight status "all new" without buttons
  EXPECT_NE(ReadNavPack(sector.data()).complaints.find("CHECK_VALUE"), std::string::npos);
}

TEST(NavPack, StillMenuPageAsLibdvdreadReadsIt) {
  auto project = NewZeroedProject();
  MenuPage& page = SetUpMenuPage(*project, 6, 3, false, 2);
  // The four values differ so that each can be recognised in the colour words read back.
  page.menuButtons.selectTransparency = 8;
  page.menuButtons.activateTransparency = 11;
  page.linkButtons.selectTransparency = 5;
  page.linkButtons.activateTransparency = 15;
  GiveEveryButtonACommand(*project);

  StillVobu vobu;
  // Starting at sector 37 rather than 0 keeps absolute sector numbers apart from offsets counted
  // from the NAV pack.
  vobu.counters = VobuCounters{37, 1, 1, 0};
  PackStillPage(*project, vobu);
  ASSERT_GE(vobu.videoPacks, 2);
  const ReadNav nav = ReadNavPack(vobu.buffer.data());
  EXPECT_EQ(nav.complaints, "");

  const pci_gi_t& gi = nav.pci.pci_gi;
  EXPECT_EQ(gi.nv_pck_lbn, 37u);
  EXPECT_EQ(gi.vobu_cat, 0);
  // Times run at 90 kHz, where a picture of 29.97 Hz video lasts 3003 ticks. The VOBU lasts 36000
  // ticks, or 0.4 seconds, while the sequence ends after its single picture, at 6006 + 3003 =
  // 9009.
  EXPECT_EQ(gi.vobu_s_ptm, 6006u);
  EXPECT_EQ(gi.vobu_e_ptm, 42006u);
  EXPECT_EQ(gi.vobu_se_e_ptm, 9009u);
  EXPECT_EQ(gi.e_eltm.hour, 0);
  EXPECT_EQ(gi.e_eltm.second, 0);
  // The two top bits give the 30 frames per second rate, and the rest is the frame number in BCD,
  // here 0.
  EXPECT_EQ(gi.e_eltm.frame_u, 0xC0);

  const hl_gi_t& hl = nav.pci.hli.hl_gi;
  EXPECT_EQ(hl.hli_ss, 1);
  EXPECT_EQ(hl.hli_s_ptm, 6006u);
  // All ones means no end: the buttons of a still stay up for as long as the page is shown.
  EXPECT_EQ(hl.hli_e_ptm, 0xFFFFFFFFu);
  EXPECT_EQ(hl.btn_se_e_ptm, 0xFFFFFFFFu);
  EXPECT_EQ(hl.btngr_ns, 1u);
  EXPECT_EQ(hl.btngr1_dsp_ty, 0u);
  EXPECT_EQ(hl.btn_ofn, 1);
  EXPECT_EQ(hl.btn_ns, 8);
  EXPECT_EQ(hl.nsl_btn_ns, 8);
  EXPECT_EQ(hl.fosl_btnn, 1);  // 256: the first menu button
  EXPECT_EQ(hl.foac_btnn, 0);

  // The first index is the colour set less one, the second is 0 for selected and 1 for activated.
  // The transparency is the high digit of the last byte: 8 gives 80, 11 gives B0, 5 gives 50 and
  // 15 gives F0. The third set stays at transparency 0.
  const btn_colit_t& colours = nav.pci.hli.btn_colit;
  EXPECT_EQ(colours.btn_coli[0][0], 0x32107780u);
  EXPECT_EQ(colours.btn_coli[0][1], 0x765477B0u);
  EXPECT_EQ(colours.btn_coli[1][0], 0xBA987750u);
  EXPECT_EQ(colours.btn_coli[1][1], 0xFEDC77F0u);
  EXPECT_EQ(colours.btn_coli[2][0], 0x32100000u);
  EXPECT_EQ(colours.btn_coli[2][1], 0x76540000u);

  // Two columns of three at (70, 100) + (230 col, 50 row), 200 x 40; two
  // link buttons of 50 x 30 with gap 10, 80 left of and 30 above the corner.
  struct Box {
    // Both ends are inclusive: 200 pixels from 70 end at 269. The link row is placed from the
    // right: 720 - 80 = 640, so the last link covers 590..639 and the one before it, 50 wide with
    // a gap of 10, covers 530..579.
    unsigned colourSet, x0, x1, y0, y1;
  } boxes[8] = {{1, 70, 269, 100, 139},  {1, 70, 269, 150, 189},  {1, 70, 269, 200, 239},  {1, 300, 499, 100, 139},
                {1, 300, 499, 150, 189}, {1, 300, 499, 200, 239}, {2, 530, 579, 420, 449}, {2, 590, 639, 420, 449}};
  for (int b = 0; b < 8; ++b) {
    const btni_t& button = nav.pci.hli.btnit[b];
    EXPECT_EQ(button.btn_coln, boxes[b].colourSet) << "button " << b + 1;
    EXPECT_EQ(button.x_start, boxes[b].x0) << "button " << b + 1;
    EXPECT_EQ(button.x_end, boxes[b].x1) << "button " << b + 1;
    EXPECT_EQ(button.y_start, boxes[b].y0) << "button " << b + 1;
    EXPECT_EQ(button.y_end, boxes[b].y1) << "button " << b + 1;
    EXPECT_EQ(button.auto_action_mode, 0u) << "button " << b + 1;
    // Menu buttons 1..6 carry their own number in the sixth byte. Link buttons 7 and 8 carry title
    // set 1 and 2 in the fifth, which is b - 5 for b = 6 and 7.
    const NavCommand expected = b < 6 ? NavCommand{0x30, 0x02, 0, 0, 0, static_cast<uint8_t>(b + 1), 0, 0}
                                      : NavCommand{0x30, 0x06, 0, 1, static_cast<uint8_t>(b - 5), 0x83, 0, 0};
    EXPECT_EQ(CommandOf(button), expected) << "button " << b + 1;
  }
  // The table has 36 places; those after the last button must stay zero.
  for (int b = 8; b < 36; ++b) {
    EXPECT_EQ(nav.pci.hli.btnit[b].x_end, 0u);
    EXPECT_EQ(CommandOf(nav.pci.hli.btnit[b]), NavCommand{});
  }

  const dsi_gi_t& dg = nav.dsi.dsi_gi;
  const uint32_t packs = vobu.counters.sector - 37;
  EXPECT_EQ(packs, static_cast<uint32_t>(vobu.videoPacks) + 2);
  EXPECT_EQ(dg.nv_pck_scr, 0u);
  EXPECT_EQ(dg.nv_pck_lbn, 37u);
  // End addresses are offsets from the NAV pack, which is number 0. With three video packs these
  // are 1..3 and the subpicture pack is 4, so the reference picture ends at 3 and the VOBU at 4.
  EXPECT_EQ(dg.vobu_ea, packs - 1);                                      // counts the subpicture pack
  EXPECT_EQ(dg.vobu_1stref_ea, static_cast<uint32_t>(vobu.videoPacks));  // the last video pack
  EXPECT_EQ(dg.vobu_2ndref_ea, 0u);
  EXPECT_EQ(dg.vobu_3rdref_ea, 0u);
  EXPECT_EQ(dg.vobu_vob_idn, 1);
  EXPECT_EQ(dg.vobu_c_idn, 1);
  EXPECT_EQ(dg.c_eltm.frame_u, 0xC0);
  EXPECT_EQ(nav.dsi.sml_pbi.vob_v_s_s_ptm, 6006u);
  EXPECT_EQ(nav.dsi.sml_pbi.vob_v_e_e_ptm, 42006u);
  const vobu_sri_t& sri = nav.dsi.vobu_sri;
  // These values mean that there is no such VOBU. The video pointers differ from the plain ones by
  // having the top bit set.
  EXPECT_EQ(sri.next_video, 0xBFFFFFFFu);
  EXPECT_EQ(sri.prev_video, 0xBFFFFFFFu);
  EXPECT_EQ(sri.next_vobu, 0x3FFFFFFFu);
  EXPECT_EQ(sri.prev_vobu, 0x3FFFFFFFu);
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(sri.fwda[i], 0x3FFFFFFFu);
    EXPECT_EQ(sri.bwda[i], 0x3FFFFFFFu);
  }
}

// Neighbours of every button, as the player reads them, for the page
// shapes the layout rules single out.
TEST(NavPack, NeighboursJoinTheGridAndTheLinkRow) {
  struct Case {
    const char* what;
    int menuButtons, perLine;
    bool horizontal;
    int linkButtons;
    // One row per button, numbered from 1 with the links after the grid. In the first case 1..3
    // are the left column, 4..6 the right one, and 7 and 8 the links: up from 1 wraps to 3 in its
    // own column, while down from 6 goes to link 7 and up from 4 to link 8.
    std::vector<std::array<int, 4>> upDownLeftRight;
  } cases[] = {
      // clang-format off
      {"two columns of three, two links", 6, 3, false, 2,
       {{3, 2, 4, 4}, {1, 3, 5, 5}, {2, 1, 8, 6}, {8, 5, 1, 1}, {4, 6, 2, 2}, {5, 7, 3, 7},
        {6, 4, 6, 8}, {6, 4, 7, 3}}},
      {"no menu buttons, two links", 0, 5, false, 2,
       {{1, 1, 2, 2}, {2, 2, 1, 1}}},
      {"rows of three, seven buttons, one link", 7, 3, true, 1,
       {{7, 4, 3, 2}, {5, 5, 1, 3}, {8, 6, 2, 1}, {1, 7, 6, 5}, {2, 2, 4, 6}, {3, 8, 5, 4},
        {4, 1, 8, 8}, {6, 3, 7, 7}}},
      {"two columns of three, no links: wrap inside the grid", 6, 3, false, 0,
       {{3, 2, 4, 4}, {1, 3, 5, 5}, {2, 1, 6, 6}, {6, 5, 1, 1}, {4, 6, 2, 2}, {5, 4, 3, 3}}},
      {"one column of two, one link", 2, 5, false, 1,
       {{3, 2, 1, 1}, {1, 3, 3, 3}, {2, 1, 2, 2}}},
      // clang-format on
  };
  for (const Case& c : cases) {
    auto project = NewZeroedProject();
    SetUpMenuPage(*project, c.menuButtons, c.perLine, c.horizontal, c.linkButtons);
    StillVobu vobu;
    PackStillPage(*project, vobu);
    const ReadNav nav = ReadNavPack(vobu.buffer.data());
    EXPECT_EQ(nav.complaints, "") << c.what;
    // Stops the whole test on a wrong count, since the loop below would otherwise compare unused
    // buttons.
    ASSERT_EQ(nav.pci.hli.hl_gi.btn_ns, c.upDownLeftRight.size()) << c.what;
    for (std::size_t b = 0; b < c.upDownLeftRight.size(); ++b) {
      const btni_t& button = nav.pci.hli.btnit[b];
      const std::array<int, 4> read = {static_cast<int>(button.up), static_cast<int>(button.down),
                                       static_cast<int>(button.left), static_cast<int>(button.right)};
      EXPECT_EQ(read, c.upDownLeftRight[b]) << c.what << ", button " << b + 1;
    }
  }
}

TEST(NavPack, ForcedSelectedButton) {
  struct Case {
    // Codes up to the number of buttons are taken as they are, and 0 forces nothing. 256 means the
    // first menu button and 257 the first link button, so with 5 + 2 buttons 257 gives 6. Code 40
    // exceeds the 7 buttons and gives 7.
    int32_t code;
    int menuButtons, linkButtons, expected;
  } cases[] = {
      {257, 5, 2, 6}, {40, 5, 2, 7}, {0, 5, 2, 0},  {256, 5, 2, 1},
      {258, 5, 2, 7}, {3, 5, 2, 3},  {-1, 5, 2, 7},  // any other code: the last button
      {257, 5, 0, 5},                                // no link button: the last button there is
      {256, 0, 0, 0},                                // no button at all: no highlight
  };
  for (const Case& c : cases) {
    auto project = NewZeroedProject();
    MenuPage& page = SetUpMenuPage(*project, c.menuButtons, 5, false, c.linkButtons);
    page.menuButtons.forcedSelect = c.code;
    StillVobu vobu;
    PackStillPage(*project, vobu);
    const ReadNav nav = ReadNavPack(vobu.buffer.data());
    EXPECT_EQ(nav.complaints, "");
    EXPECT_EQ(nav.pci.hli.hl_gi.fosl_btnn, c.expected) << c.code << " with " << c.menuButtons << "+" << c.linkButtons;
  }
}

TEST(NavPack, HostileButtonFieldsStayInsideTheFrame) {
  auto project = NewZeroedProject();
  // Asks for more buttons than the 36 places hold, with a negative number per line.
  MenuPage& page = SetUpMenuPage(*project, 40, -3, false, 9);
  // Values this close to the 32-bit limit would overflow when added: two link widths alone make
  // 4000000000, above 2147483647.
  page.menuButtons.originX = 2000000000;
  page.menuButtons.width = -50;
  page.menuButtons.selectTransparency = 99;
  page.linkButtons.originY = -2000000000;
  page.linkButtons.width = 2000000000;
  StillVobu vobu;
  PackStillPage(*project, vobu);
  const ReadNav nav = ReadNavPack(vobu.buffer.data());
  EXPECT_EQ(nav.complaints, "");
  EXPECT_EQ(nav.pci.hli.hl_gi.btn_ns, 36);  // 36 menu buttons; no room for a link button
  // Transparency 99 is held to 15, the largest value its four bits can take.
  EXPECT_EQ(nav.pci.hli.btn_colit.btn_coli[0][0] & 0xFF, 0xF0u);
  for (int b = 0; b < 36; ++b) {
    const btni_t& button = nav.pci.hli.btnit[b];
    EXPECT_LE(button.x_start, button.x_end);
    EXPECT_LE(button.x_end, 719u);
    EXPECT_LE(button.y_end, 479u);
    // A neighbour must be one of the 36 buttons as well.
    EXPECT_LE(button.up, 36u);
    EXPECT_LE(button.right, 36u);
  }
}

// The auto-action button names only what the disc has: the same jump as the
// First Play chain.
TEST(NavPack, FirstPlayButtonToAMissingMenuTakesTheDiscsFallback) {
  auto project = NewZeroedProject();
  MenuPage& page = SetUpMenuPage(*project, 1, 5, false, 0);
  page.firstPlay = static_cast<int32_t>(0x80000000u);
  project->firstPlaySetting = 0x00000102;  // chapter menu of VTS 2: not on this disc
  // Each entry is a picture's start offset and type: 200 bytes come before the first picture, then
  // 700 for each of the 15. The same total, 10700, is the size of the GOP.
  std::vector<CodedPicture> pictures;
  for (int k = 0; k < 15; ++k)
    pictures.push_back({static_cast<std::size_t>(200 + 700 * k), test::kFifteenPictureTypes[k]});
  const test::FakeGop gop = MakeFakeGop(200 + 700 * 15, pictures);
  VobuCounters counters{0, 1, 1, 0};
  PackBuffer buffer;
  VobuSource source;
  source.kind = VobuKind::FirstPlayPage;
  source.video = gop.Video();
  PackGop(*project, source, counters, buffer, nullptr);
  const ReadNav nav = ReadNavPack(buffer.data());
  // Without the disc's targets the function returns the plain jump for the setting. The second
  // check shows that the fallback really differs from it, so the first cannot pass by accident.
  EXPECT_EQ(CommandOf(nav.pci.hli.btnit[0]), FirstPlayJump(project->firstPlaySetting, DiscTargetsOf(*project)));
  EXPECT_NE(CommandOf(nav.pci.hli.btnit[0]), FirstPlayJump(project->firstPlaySetting));
}

TEST(NavPack, FirstPlayPage) {
  auto project = NewZeroedProject();
  MenuPage& page = SetUpMenuPage(*project, 1, 5, false, 0);
  page.firstPlay = static_cast<int32_t>(0x80000004u);  // five seconds: ten GOPs
  project->firstPlaySetting = 0x00000102;              // chapter menu of VTS 2
  // The disc has that menu, so the button keeps the setting's jump.
  MenuPage& chapterPage = project->pages[project->pageCount++];
  chapterPage.domain = TitleSet;
  // Index 1 is VTS 2, the title set that the setting names.
  chapterPage.vtsIndex = 1;
  chapterPage.kind = KindChapter;
  std::vector<CodedPicture> pictures;
  for (int k = 0; k < 15; ++k)
    pictures.push_back({static_cast<std::size_t>(200 + 700 * k), test::kFifteenPictureTypes[k]});
  const test::FakeGop gop = MakeFakeGop(200 + 700 * 15, pictures);

  // The counters live across all ten GOPs: PackGop moves the sector on, while the cell's GOP count
  // is raised at the end of the loop.
  VobuCounters counters{0, 1, 1, 0};
  uint32_t packsPerVobu = 0;
  for (int g = 0; g < 10; ++g) {
    PackBuffer buffer;
    VobuSource source;
    source.kind = VobuKind::FirstPlayPage;
    source.gopIndex = g;
    source.page = 0;
    source.video = gop.Video();
    const uint32_t s0 = counters.sector;
    PackGop(*project, source, counters, buffer, nullptr);
    packsPerVobu = counters.sector - s0;
    EXPECT_EQ(buffer.sectorCount(), packsPerVobu);
    const ReadNav nav = ReadNavPack(buffer.data());
    EXPECT_EQ(nav.complaints, "") << "GOP " << g;
    // A GOP is 15 pictures of 3003 ticks, or 45045, so each VOBU starts where the one before it
    // ended.
    const uint32_t base = static_cast<uint32_t>(g) * 45045;
    EXPECT_EQ(nav.pci.pci_gi.nv_pck_lbn, s0);
    EXPECT_EQ(nav.pci.pci_gi.vobu_s_ptm, base + 6006);
    EXPECT_EQ(nav.pci.pci_gi.vobu_e_ptm, base + 6006 + 45045);
    EXPECT_EQ(nav.pci.pci_gi.vobu_se_e_ptm, 0u);
    // Two GOPs make a second, written in BCD; an odd GOP adds 15 frames as 0x15. GOP 5 gives
    // second 2 and frame byte 0xD5.
    EXPECT_EQ(nav.pci.pci_gi.e_eltm.second, (g / 2) / 10 * 16 + (g / 2) % 10);
    EXPECT_EQ(nav.pci.pci_gi.e_eltm.frame_u, g % 2 ? 0xC0 + 0x15 : 0xC0);
    const hli_t& hli = nav.pci.hli;
    EXPECT_EQ(hli.hl_gi.hli_ss, 1);
    EXPECT_EQ(hli.hl_gi.hli_s_ptm, base + 6006);
    // Unlike on the still page, the highlight ends with its VOBU: 6006 + 45045 = 51051.
    EXPECT_EQ(hli.hl_gi.hli_e_ptm, base + 51051);
    EXPECT_EQ(hli.hl_gi.btn_se_e_ptm, base + 51051);
    EXPECT_EQ(hli.hl_gi.btn_ns, 1);
    EXPECT_EQ(hli.hl_gi.nsl_btn_ns, 1);
    EXPECT_EQ(hli.hl_gi.fosl_btnn, 1);
    EXPECT_EQ(hli.btn_colit.btn_coli[0][0], 0x3210770Fu);
    EXPECT_EQ(hli.btn_colit.btn_coli[0][1], 0x7654770Fu);
    EXPECT_EQ(hli.btn_colit.btn_coli[1][0], 0xBA98770Fu);
    EXPECT_EQ(hli.btn_colit.btn_coli[1][1], 0xFEDC770Fu);
    EXPECT_EQ(hli.btn_colit.btn_coli[2][0], 0x32100000u);
    const btni_t& button = hli.btnit[0];
    EXPECT_EQ(button.btn_coln, 1u);
    EXPECT_EQ(button.x_start, 0u);
    EXPECT_EQ(button.x_end, 7u);
    EXPECT_EQ(button.y_start, 0u);
    EXPECT_EQ(button.y_end, 7u);
    // An auto-action button runs its command as soon as it is selected, and the forced selection
    // of button 1 does that without the viewer.
    EXPECT_EQ(button.auto_action_mode, 1u);
    // The only button is its own neighbour on all four sides, 1 + 1 + 1 + 1.
    EXPECT_EQ(button.up + button.down + button.left + button.right, 4u);
    EXPECT_EQ(CommandOf(button), (NavCommand{0x30, 0x06, 0x00, 0x01, 0x02, 0x87, 0x00, 0x00}));
    EXPECT_EQ(hli.btnit[1].x_end, 0u);

    const dsi_t& dsi = nav.dsi;
    // The pack's clock value has no 6006 tick lead, so it starts at 0.
    EXPECT_EQ(dsi.dsi_gi.nv_pck_scr, base);
    EXPECT_EQ(dsi.dsi_gi.vobu_ea, packsPerVobu - 1);
    EXPECT_GT(dsi.dsi_gi.vobu_3rdref_ea, dsi.dsi_gi.vobu_2ndref_ea);
    EXPECT_GT(dsi.dsi_gi.vobu_2ndref_ea, dsi.dsi_gi.vobu_1stref_ea);
    EXPECT_GT(dsi.dsi_gi.vobu_1stref_ea, 0u);
    EXPECT_EQ(dsi.sml_pbi.vob_v_s_s_ptm, 6006u);
    // The end of the whole cell, equal in every VOBU: ten GOPs of 45045 ticks are five times
    // 90090.
    EXPECT_EQ(dsi.sml_pbi.vob_v_e_e_ptm, 5u * 90090 + 6006);
    // All GOPs here have the same size, so the distance to either neighbour is the VOBU's own pack
    // count. The top bit is set along with it. GOP 0 has no previous VOBU and GOP 9 no next one.
    const uint32_t self = packsPerVobu + 0x80000000u;
    EXPECT_EQ(dsi.vobu_sri.next_vobu, g < 9 ? self : 0x3FFFFFFFu) << "GOP " << g;
    EXPECT_EQ(dsi.vobu_sri.next_video, g < 9 ? self : 0xBFFFFFFFu) << "GOP " << g;
    EXPECT_EQ(dsi.vobu_sri.prev_vobu, g > 0 ? self : 0x3FFFFFFFu) << "GOP " << g;
    EXPECT_EQ(dsi.vobu_sri.prev_video, g > 0 ? self : 0xBFFFFFFFu) << "GOP " << g;
    EXPECT_EQ(dsi.vobu_sri.fwda[18], 0x3FFFFFFFu);
    EXPECT_EQ(dsi.vobu_sri.bwda[0], 0x3FFFFFFFu);
    counters.gopInCell++;
  }
}

TEST(NavPack, MainFeatureLeavesButtonsAndPointersEmpty) {
  auto project = NewZeroedProject();
  std::vector<CodedPicture> pictures;
  for (int k = 0; k < 15; ++k)
    pictures.push_back({static_cast<std::size_t>(100 + 3000 * k), test::kFifteenPictureTypes[k]});
  const test::FakeGop gop = MakeFakeGop(100 + 3000 * 15, pictures);
  // Sector 1234, VOB 1, cell 3, five GOPs into the cell. That last number differs from gopIndex 17
  // so that the two cannot be confused.
  VobuCounters counters{1234, 1, 3, 5};
  PackBuffer buffer;
  VobuSource source;
  source.kind = VobuKind::MainFeature;
  source.gopIndex = 17;
  source.video = gop.Video();
  PackGop(*project, source, counters, buffer, nullptr);
  const ReadNav nav = ReadNavPack(buffer.data());
  EXPECT_EQ(nav.complaints, "");
  EXPECT_EQ(nav.pci.pci_gi.nv_pck_lbn, 1234u);
  // Presentation times follow gopIndex: 17 * 45045 + 6006 = 771771.
  EXPECT_EQ(nav.pci.pci_gi.vobu_s_ptm, 17u * 45045 + 6006);
  EXPECT_EQ(nav.pci.pci_gi.vobu_e_ptm, 18u * 45045 + 6006);
  EXPECT_EQ(nav.pci.pci_gi.vobu_se_e_ptm, 0u);
  // Elapsed time follows the position in the cell instead: five half seconds are 2 seconds and 15
  // frames.
  EXPECT_EQ(nav.pci.pci_gi.e_eltm.second, 2);
  EXPECT_EQ(nav.pci.pci_gi.e_eltm.frame_u, 0xC0 + 0x15);
  EXPECT_EQ(nav.pci.hli.hl_gi.hli_ss, 0);
  EXPECT_EQ(nav.pci.hli.hl_gi.btn_ns, 0);
  EXPECT_EQ(nav.dsi.dsi_gi.nv_pck_scr, 17u * 45045);
  EXPECT_EQ(nav.dsi.dsi_gi.nv_pck_lbn, 1234u);
  EXPECT_EQ(nav.dsi.dsi_gi.vobu_ea, counters.sector - 1234 - 1);
  EXPECT_EQ(nav.dsi.dsi_gi.vobu_c_idn, 3);
  EXPECT_EQ(nav.dsi.dsi_gi.c_eltm.second, 2);
  EXPECT_EQ(nav.dsi.sml_pbi.vob_v_s_s_ptm, 0u);
  EXPECT_EQ(nav.dsi.sml_pbi.vob_v_e_e_ptm, 0u);
  // The pointers are left at 0 here, not at the values that mean no such VOBU.
  EXPECT_EQ(nav.dsi.vobu_sri.next_vobu, 0u);
  EXPECT_EQ(nav.dsi.vobu_sri.prev_video, 0u);
  EXPECT_EQ(nav.dsi.vobu_sri.fwda[0], 0u);
}

TEST(NavPack, CellElapsedTimeCountsHalfSeconds) {
  struct Case {
    // Half seconds in, then hours, minutes, seconds and frames in BCD, with the rate bits 0xC0 in
    // the last byte. 119 is 59.5 seconds, so 0x59 and 0xD5; 120 carries into the minutes, and 7201
    // is one hour and a half second.
    int m;
    std::array<uint8_t, 4> bytes;
  } cases[] = {{0, {0x00, 0x00, 0x00, 0xC0}},   {1, {0x00, 0x00, 0x00, 0xD5}},   {2, {0x00, 0x00, 0x01, 0xC0}},
               {119, {0x00, 0x00, 0x59, 0xD5}}, {120, {0x00, 0x01, 0x00, 0xC0}}, {7201, {0x01, 0x00, 0x00, 0xD5}}};
  for (const Case& c : cases) {
    const BcdTime t = CellElapsedTime(c.m);
    EXPECT_EQ((std::array<uint8_t, 4>{t.bytes[0], t.bytes[1], t.bytes[2], t.bytes[3]}), c.bytes) << c.m;
  }
}

}  // namespace
}  // namespace brambling

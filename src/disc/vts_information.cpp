/*
 * Builds the bytes of a title set's information file from a project, a menu layout and a title
 * layout, and writes them as an IFO and BUP pair. BuildVtsInformation first plans how many sectors
 * the tables take, because the head table stores their start sectors, then has one writer produce
 * each table and places it at its planned position. The Write... functions return zero-filled
 * vectors with big-endian fields put in, and the formulas in PlanVtsTables must stay equal to the
 * sizes those vectors get. VOB and cell numbers come from CellIdsOf for titles and from the page's
 * position in its domain for menus, so that program chains and cell address tables agree.
 * ComputeCellTimes fills the record that the title chain reads, and WriteVtsInformation adds the
 * file's size in sectors to it.
 */
#include "disc/vts_information.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/main_feature_settings.h"
#include "model/page_store.h"
#include "mux/disc_file_names.h"
#include "mux/finished_menu_vob.h"

namespace brambling {

namespace {

// Used as padding to six commands. Because it clears GPRM0, it has to stand before the command
// that loads the register; placed after the load it would wipe the button number.
constexpr NavCommand kNop = MovGprm(0, 0);  // GPRM0 := 0
// The player keeps the highlighted button in the upper six bits of its 16-bit register, hence the
// factor 1,024: button 3 is stored as 3072 (0x0C00).
constexpr NavCommand kButtonFromGprm0[2] = {MulGprm(0, 1024), SetHlBtnnFromGprm(0)};

// Put a player register into GPRM0, adjust it, multiply by 1,024 and set the
// highlighted button from it.
const MenuPreCommandBlock kMenuPreCommandBlocks[6] = {
    // 0: nothing
    {kNop, kNop, kNop, kNop, kNop, kNop},
    // 1: audio stream number: stream s (0..7, else 0) highlights button s + 1
    {kNop, MovGprmFromSprm(0, kSprmAudioStream), MovGprmIf(0, 0, Compare::AtLeast, 8), AddGprm(0, 1),
     kButtonFromGprm0[0], kButtonFromGprm0[1]},
    // 2: subtitle stream number and display flag: subtitles off button 1,
    // stream s shown (SPRM2 0x40 | s) button s + 2
    {MovGprmFromSprm(0, kSprmSubpictureStream), AddGprm(0, 2), MovGprmIf(0, 0x41, Compare::Below, 0x42),
     SubGprm(0, 0x40), kButtonFromGprm0[0], kButtonFromGprm0[1]},
    // 3: angle number
    {kNop, kNop, kNop, MovGprmFromSprm(0, kSprmAngle), kButtonFromGprm0[0], kButtonFromGprm0[1]},
    // 4: title number
    {kNop, kNop, kNop, MovGprmFromSprm(0, kSprmTitle), kButtonFromGprm0[0], kButtonFromGprm0[1]},
    // 5: chapter number, a chapter above 36 the first button
    {kNop, kNop, MovGprmFromSprm(0, kSprmChapter), MovGprmIf(0, 1, Compare::Above, 0x24), kButtonFromGprm0[0],
     kButtonFromGprm0[1]},
};

// These constants also serve as markers: the longer TitlePostCommand compares its table result
// with kCallTitleMenu and kCallRootMenu by value to learn which menu the pattern calls. The two
// must therefore stay different from each other and from the commands that call no menu.
constexpr NavCommand kCallNextTitleChain = CallSSVmgmPgcn(1, 1);
constexpr NavCommand kCallTitleMenu = CallSSVmgmMenu(kTitleMenuId, 1);
constexpr NavCommand kCallRootMenu = CallSSVtsm(kVtsMenuIdOfKind[KindRoot], 1);
constexpr NavCommand kExit = Exit();
constexpr NavCommand kJumpChapter1 = JumpVtsPtt(1, 1);

// Title post command by playbackPattern: {not the last title set, the last}.
const NavCommand kTitlePostCommands[kPlaybackPatternCount][2] = {
    {kCallNextTitleChain, kCallTitleMenu},       // 0
    {kCallNextTitleChain, kCallRootMenu},        // 1
    {kCallNextTitleChain, kExit},                // 2
    {kCallNextTitleChain, kCallNextTitleChain},  // 3
    {kCallTitleMenu, kCallTitleMenu},            // 4
    {kCallRootMenu, kCallRootMenu},              // 5
    {kExit, kExit},                              // 6
    {kJumpChapter1, kJumpChapter1},              // 7
};

// Menu-existence bit by MenuKind.
constexpr uint8_t kMenuExistenceOfKind[5] = {0x80, 0x08, 0x20, 0x40, 0x10};

// Takes the colour as 0xRRGGBB; the casts keep the low byte of each shift, so bits above 23 are
// dropped. 0xFF8000 gives 255, 128, 0.
RgbTriple RgbOf(int32_t colour) {
  uint32_t c = static_cast<uint32_t>(colour);
  return RgbTriple{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

void PutCommand(uint8_t* p, const NavCommand& command) { std::memcpy(p, command.data(), command.size()); }

}  // namespace

// --- Programs ------------------------------------------------------------------

int TitleProgramCount(const TitleLayout& title) {
  // Counting stops at the limit, not at the cell: later program-start cells still get their
  // entries in the cell tables but open no new program. WritePgcit cuts its program map at this
  // same count, and WritePttSrpt gets it as the number of chapters.
  int programs = 0;
  for (const TitleLayout::Cell& cell : title.cells)
    if (cell.programStart == 1 && programs < kMaxTitlePrograms) ++programs;
  return programs;
}

// --- Cell times --------------------------------------------------------------

void ComputeCellTimes(const TitleLayout& title, TitleSetRecord& record) {
  // Emptied first, so that a second run on the same record replaces the times instead of appending
  // to them. BuildVtsInformation compares this vector's length with the number of cells.
  record.cellTime.clear();
  long hours = 0, minutes = 0, seconds = 0, frames = 0;
  for (const TitleLayout::Cell& cell : title.cells) {
    // Milliseconds become frames of about 33 ms, rounded up so that a started frame counts: 0
    // gives 0, 33 gives 1, 34 gives 2 and 500 gives 16.
    int f = (cell.milliseconds + 32) / 33;
    record.cellTime.push_back(MakeBcdTime(cell.hours, cell.minutes, cell.seconds, f));
    hours += cell.hours;
    minutes += cell.minutes;
    seconds += cell.seconds;
    frames += f;
  }
  // The sums are carried from the smallest unit up, and the order matters because each line uses
  // the total the line before has completed. Two cells of 40 s and 16 frames sum to 80 s and 32
  // frames; the carry makes 81 s, then 1 minute, and the title time becomes 0:01:21 and 2 frames.
  seconds += frames / 30;
  minutes += seconds / 60;
  hours += minutes / 60;
  // Minutes, seconds and frames are reduced to what is left after the carry. Hours have no larger
  // unit to go to and are passed whole.
  record.titleTime = MakeBcdTime(static_cast<int>(hours), static_cast<int>(minutes % 60),
                                 static_cast<int>(seconds % 60), static_cast<int>(frames % 30));
}

// --- Palette -----------------------------------------------------------------

RgbPalette PaletteTemplate() {
  RgbPalette palette;
  palette.fill(RgbTriple{16, 16, 16});
  palette[1] = RgbTriple{192, 192, 192};
  palette[5] = RgbTriple{128, 234, 234};
  return palette;
}

// Starts from the template, so the twelve entries that belong to no highlight keep the template's
// dark grey. The template's own entries 1 and 5 are overwritten here.
RgbPalette PagePalette(const MenuPage& page) {
  RgbPalette palette = PaletteTemplate();
  palette[1] = RgbOf(page.menuButtons.selectColour);
  palette[5] = RgbOf(page.menuButtons.activateColour);
  palette[9] = RgbOf(page.linkButtons.selectColour);
  palette[13] = RgbOf(page.linkButtons.activateColour);
  return palette;
}

// Takes the four highlight colours from PagePalette, so the choice of which colour goes into which
// entry is made in one place.
RgbPalette PagePaletteOnBlack(const MenuPage& page) {
  const RgbPalette colours = PagePalette(page);
  RgbPalette palette;
  palette.fill(RgbTriple{0, 0, 0});
  // These indices must match the entries PagePalette fills; one missing here would turn that
  // highlight black.
  for (int i : {1, 5, 9, 13}) palette[i] = colours[i];
  return palette;
}

std::array<PaletteEntry, 16> ConvertPalette(const RgbPalette& rgb) {
  std::array<PaletteEntry, 16> entries;
  for (int i = 0; i < 16; ++i) {
    int r = rgb[i].red, g = rgb[i].green, b = rgb[i].blue;
    // The weights add up to 256 and the 128 rounds to nearest, so a grey keeps its value: 192,
    // 192, 192 gives (192 * 256 + 128) / 256 = 192.
    int y = (77 * r + 150 * g + 29 * b + 128) / 256;
    // The weights of each colour difference add up to 0, so a grey gives the neutral value 128.
    // For pure red the sum is (128 * 255 + 128) / 256 + 128 = 256, one more than a byte holds.
    int cr = (128 * r - 107 * g - 21 * b + 128) / 256 + 128;
    int cb = (-43 * r - 85 * g + 128 * b + 128) / 256 + 128;
    // Pure red or blue reaches 256, which as a low byte would be the
    // opposite colour: components are limited to 255 instead.
    entries[i] = {0, static_cast<uint8_t>(ClampInt(y, 0, 255)), static_cast<uint8_t>(ClampInt(cr, 0, 255)),
                  static_cast<uint8_t>(ClampInt(cb, 0, 255))};
  }
  return entries;
}

std::array<PaletteEntry, 16> ConvertPaletteStudioRange(const RgbPalette& rgb) {
  // As the finished menus' samples: the full-range conversion, then the
  // studio-range mapping, so a highlight shows the colour the page has.
  std::array<PaletteEntry, 16> entries = ConvertPalette(rgb);
  // Runs on entries that are already limited to 0..255, so the mapping starts from valid bytes.
  for (PaletteEntry& entry : entries) entry = StudioRangePaletteEntry(entry);
  return entries;
}

// --- Commands ----------------------------------------------------------------

const MenuPreCommandBlock& MenuPreCommandBlockOf(int block) {
  // A number outside 0..5 falls back to the block that does nothing, so the returned reference is
  // to an element of the static table for whatever number comes in.
  return kMenuPreCommandBlocks[block >= 0 && block < 6 ? block : 0];
}

// Chooses by the entry byte that WriteMenuPgciUt gives a page, so a page that is not its menu's
// entry (0x80 by default) gets block 0. Block 2 traced for 0x84: subtitle stream 1 shown is 0x41,
// plus 2 is 0x43, which is not below 0x42, less 0x40 is 3, so button 3. With the display flag
// clear, 0x01 becomes 3, is replaced by 0x41 and ends as button 1.
const MenuPreCommandBlock& PreCommandsFor(uint8_t category) {
  switch (category) {
    case 0x82: return kMenuPreCommandBlocks[4];
    case 0x83: return kMenuPreCommandBlocks[5];
    case 0x84: return kMenuPreCommandBlocks[2];
    case 0x85: return kMenuPreCommandBlocks[1];
    case 0x86: return kMenuPreCommandBlocks[3];
    case 0x87: return kMenuPreCommandBlocks[5];
    default: return kMenuPreCommandBlocks[0];
  }
}

// A plain table lookup that knows nothing of the menus on the disc; the range check keeps a
// damaged or unknown pattern from reading past the table.
NavCommand TitlePostCommand(int playbackPattern, bool lastTitleSet) {
  if (playbackPattern < 0 || playbackPattern >= kPlaybackPatternCount) return NavCommand{};
  return kTitlePostCommands[playbackPattern][lastTitleSet ? 1 : 0];
}

// Takes the table's command and replaces it when its menu does not exist. The checks run from the
// nearest substitute to the last resort, and the first that fits decides.
NavCommand TitlePostCommand(int playbackPattern, bool lastTitleSet, int titleSet, const DiscTargets& disc) {
  const NavCommand wanted = TitlePostCommand(playbackPattern, lastTitleSet);
  const bool titleMenuWanted = wanted == kCallTitleMenu;
  // Commands that go to the next title, back to chapter 1 or to the end call neither of the two
  // menus checked here and pass unchanged.
  if (!titleMenuWanted && wanted != kCallRootMenu) return wanted;
  // A bit mask in which bit k stands for a menu of MenuKind k in this title set. The index is
  // title set number, not the zero-based title set index; it is clamped to stay inside the array.
  const uint8_t kinds = disc.menuKinds[static_cast<std::size_t>(ClampInt(titleSet, 0, kDomainCount - 1))];
  auto has = [kinds](int kind) { return ((kinds >> kind) & 1) != 0; };
  if (titleMenuWanted ? disc.titleMenu : has(KindRoot)) return wanted;
  // The two menus stand in for each other. With pattern 0 on the last title set, no title menu and
  // a root menu present, the title menu call becomes the root menu call.
  if (titleMenuWanted ? has(KindRoot) : disc.titleMenu) return titleMenuWanted ? kCallRootMenu : kCallTitleMenu;
  // Relies on the kinds from KindChapter to KindAngle being consecutive values; their numeric
  // order is the order of preference.
  for (int kind = KindChapter; kind <= KindAngle; ++kind) {
    if (has(kind)) return CallSSVtsm(kVtsMenuIdOfKind[kind], 1);
  }
  return kExit;
}

// The slot of button 0 is read only after the count check, since a page without menu buttons has
// no such slot to read. An empty result makes the caller treat the page as an ordinary one.
std::optional<NavCommand> BlindPageCommand(const Project& project, int page) {
  const MenuPage& p = project.pages[page];
  if (p.blind != 1 || !BlindAllowed(project, page) || p.menuButtonCount < 1) return std::nullopt;
  NavCommand command;
  std::memcpy(command.data(), project.slotCommand[MenuButtonSlot(project, page, 0)].command, command.size());
  return command;
}

// The jump stands first so that it runs before the filler block. One command plus the six of block
// 0 makes seven, which is as many as WriteMenuChain has room for, so such a chain cannot take a
// post command as well.
std::optional<std::vector<NavCommand>> BlindPagePreCommands(const Project& project, int page) {
  std::optional<NavCommand> jump = BlindPageCommand(project, page);
  if (!jump) return std::nullopt;
  const MenuPreCommandBlock& block0 = MenuPreCommandBlockOf(0);
  std::vector<NavCommand> commands{*jump};
  commands.insert(commands.end(), block0.begin(), block0.end());
  return commands;
}

// --- Menu program chain --------------------------------------------------------

std::size_t WriteCommandTable(uint8_t* table, const std::vector<NavCommand>& pre, const std::vector<NavCommand>& post) {
  // Commands are 8 bytes each after an 8-byte header. Seven commands make 64 bytes, and last_byte,
  // counted from the start of the table, is then 63.
  std::size_t size = 8 + 8 * (pre.size() + post.size());
  PutBe16(table + 0, static_cast<uint32_t>(pre.size()));   // nr_of_pre
  PutBe16(table + 2, static_cast<uint32_t>(post.size()));  // nr_of_post
  PutBe16(table + 4, 0);                                   // nr_of_cell
  PutBe16(table + 6, static_cast<uint32_t>(size - 1));     // last_byte
  uint8_t* p = table + 8;
  for (const NavCommand& c : pre) PutCommand(p, c), p += 8;
  for (const NavCommand& c : post) PutCommand(p, c), p += 8;
  return size;
}

// Lays the parts of a one-program, one-cell chain at fixed offsets: commands at 0xEC, the program
// map at 0x12C, 24 bytes of cell playback at 0x12E and 4 bytes of cell position at 0x146, ending
// at 0x14A = 330. Fields without a line of their own rely on the buffer being zero.
void WriteMenuChain(uint8_t* c, const MenuChain& m) {
  // The command table starts at 0xEC and seven commands take 64 bytes, ending exactly at the
  // program map at 0x12C. An eighth would be overwritten in part by the map and the cell data
  // written after it.
  assert(m.preCommands.size() + m.postCommands.size() <= 7);
  c[0x02] = 1;                           // nr_of_programs
  c[0x03] = 1;                           // nr_of_cells
  PutBcdTime(c + 0x04, m.playbackTime);  // playback_time
  PutBe32(c + 0x08, 0x00000001);         // prohibited_ops
  PutBe16(c + 0x0C, m.audioControl0);    // audio_control[0]
  PutBe32(c + 0x1C, 0x80000000);         // subp_control[0]: available, stream 0
  std::array<PaletteEntry, 16> palette =
      m.studioRangePalette ? ConvertPaletteStudioRange(m.palette) : ConvertPalette(m.palette);
  for (int i = 0; i < 16; ++i) std::memcpy(c + 0xA4 + 4 * i, palette[i].data(), 4);  // palette
  PutBe16(c + 0xE4, 0x00EC);                                                         // command_tbl_offset
  PutBe16(c + 0xE6, 0x012C);                                                         // program_map_offset
  PutBe16(c + 0xE8, 0x012E);                                                         // cell_playback_offset
  PutBe16(c + 0xEA, 0x0146);                                                         // cell_position_offset
  WriteCommandTable(c + 0xEC, m.preCommands, m.postCommands);                        // command_tbl
  c[0x12C] = 1;                                                                      // program_map: program 1 = cell 1

  // The chain's playback time is repeated for the cell, because the menu chain consists of this
  // one cell.
  uint8_t* cell = c + 0x12E;             // cell_playback[0]
  cell[0] = 0x02;                        // block_mode .. cell_type
  cell[2] = m.stillTime;                 // still_time
  PutBcdTime(cell + 4, m.playbackTime);  // playback_time
  PutBe32(cell + 8, m.firstSector);      // first_sector
  PutBe32(cell + 12, 0);                 // first_ilvu_end_sector
  PutBe32(cell + 16, m.lastVobuSector);  // last_vobu_start_sector
  PutBe32(cell + 20, m.lastSector);      // last_sector

  // VOB number and cell 1 must name an entry of the domain's cell address table;
  // WriteMenuCellAddresses numbers the pages in the same way.
  PutBe16(c + 0x146, m.vobNumber);  // cell_position[0]: vob_id_nr
  PutBe16(c + 0x148, 1);            //                cell_nr
}

// Looks at the page count first, so a sector total left in a domain without pages does not count.
uint32_t MenuSectorsOf(const MenuLayout& menus, int domainIndex) {
  const MenuLayout::Domain& domain = menus.domains[domainIndex];
  return domain.pageCount > 0 ? domain.totalSectors : 0;
}

// endSector is the first sector after a page: a page ending at 120 has 119 as its last sector and
// the next page starts at 120. The first page is handled apart because the entry before it belongs
// to no page of this domain. The domain's pages must be consecutive in menus.pages.
uint32_t MenuPageStart(const MenuLayout& menus, int firstPage, int page) {
  return page == firstPage ? 0 : menus.pages[page - 1].endSector;
}

// Three programs give 12 + 4 * 3 = 24 bytes and a last_byte of 23. The chapters point into program
// chain 1, so the count has to equal the number of programs WriteTitlePgcit stores there.
std::vector<uint8_t> WritePttSrpt(int programs) {
  std::vector<uint8_t> table(12 + 4 * static_cast<std::size_t>(programs));
  uint8_t* t = table.data();
  PutBe16(t + 0, 0x0001);                                   // nr_of_srpts
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));  // last_byte
  PutBe32(t + 8, 12);                                       // ttu_offset[0]
  for (int k = 0; k < programs; ++k) {
    PutBe16(t + 12 + 4 * k, 0x0001);                        // ptt[k].pgcn
    PutBe16(t + 14 + 4 * k, static_cast<uint32_t>(k + 1));  // ptt[k].pgn: every program is a chapter
  }
  return table;
}

// The entries are copied as they come, one per unit of time, so the caller must have sampled them
// at unitSeconds. The unit is stored in one byte and the entry count in 16 bits. An empty list
// leaves the 16 header bytes.
std::vector<uint8_t> WriteTimeMapTable(int unitSeconds, const std::vector<uint32_t>& entries) {
  const uint32_t m = static_cast<uint32_t>(entries.size());
  std::vector<uint8_t> table(16 + 4 * std::size_t{m});
  uint8_t* t = table.data();
  PutBe16(t + 0, 0x0001);                                                // nr_of_tmaps
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));               // last_byte
  PutBe32(t + 8, 0x0000000C);                                            // tmap_offset[0]
  t[12] = static_cast<uint8_t>(unitSeconds);                             // tmap[0].tmu
  PutBe16(t + 14, m);                                                    // tmap[0].nr_of_entries
  for (uint32_t i = 0; i < m; ++i) PutBe32(t + 16 + 4 * i, entries[i]);  // map_ent
  return table;
}

// The table has no count field: a reader gets the number of entries from last_byte. Three VOBUs
// make 16 bytes and a last_byte of 15, while an empty list gives 3.
std::vector<uint8_t> WriteVobuAddressMap(const std::vector<uint32_t>& vobuStarts) {
  std::vector<uint8_t> table(4 + 4 * vobuStarts.size());
  uint8_t* t = table.data();
  PutBe32(t + 0, static_cast<uint32_t>(table.size() - 1));                                    // last_byte
  for (std::size_t i = 0; i < vobuStarts.size(); ++i) PutBe32(t + 4 + 4 * i, vobuStarts[i]);  // vobu_start_sectors
  return table;
}

// Sizes depend on the number of cells n. With n = 5 the map takes 6 bytes at 252, cell playback
// starts at 258, cell position at 258 + 120 = 378, and the chain ends at 398; with the 16 bytes
// before it the table has 414. Offsets inside the chain count from c, last_byte from the start of
// the table.
std::vector<uint8_t> WriteTitlePgcit(const TitleChain& chain) {
  const int n = static_cast<int>(chain.cells.size());
  // The map gets one byte per cell, which is enough because a title has no more programs than
  // cells. Rounding up to even keeps the 16-bit fields that follow on even offsets.
  const uint32_t k = static_cast<uint32_t>(n + (n & 1));  // program map bytes, even
  // The 16 bytes are the command table's 8-byte header and its single post command; a second
  // command would need this distance and the 268 in PlanVtsTables raised together.
  const uint32_t commands = 0xEC, programMap = commands + 16;
  std::vector<uint8_t> table(16 + programMap + k + 28 * static_cast<std::size_t>(n));
  uint8_t* t = table.data();
  PutBe16(t + 0, 0x0001);                                   // nr_of_pgci_srp
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));  // last_byte
  PutBe32(t + 8, 0x81000000);                               // pgci_srp[0].entry_id: entry chain of title 1
  PutBe32(t + 12, 0x00000010);                              // pgci_srp[0].pgc_start_byte

  uint8_t* c = t + 16;
  // The program count is stored from its own field, not from the length of programMap, so the
  // caller must keep the two equal. Both this and the cell count go into single bytes, which
  // limits a title to 255 cells.
  c[0x02] = static_cast<uint8_t>(chain.programs);  // nr_of_programs
  c[0x03] = static_cast<uint8_t>(n);               // nr_of_cells
  PutBcdTime(c + 0x04, chain.playbackTime);        // playback_time
  PutBe32(c + 0x08, 0);                            // prohibited_ops
  // The chain has room for eight audio streams; further entries are ignored so that they cannot
  // run on into the fields after them.
  for (std::size_t a = 0; a < chain.audioControl.size() && a < 8; ++a)
    PutBe16(c + 0x0C + 2 * a, chain.audioControl[a]);                  // audio_control[a]
  for (int i = 0; i < 16; ++i) PutBe32(c + 0xA4 + 4 * i, 0x00108080);  // palette: studio black
  PutBe16(c + 0xE4, commands);                                         // command_tbl_offset
  PutBe16(c + 0xE6, programMap);                                       // program_map_offset
  PutBe16(c + 0xE8, programMap + k);                                   // cell_playback_offset
  PutBe16(c + 0xEA, programMap + k + 24 * n);                          // cell_position_offset
  WriteCommandTable(c + commands, {}, {chain.post});                   // command_tbl: the title's post command
  // The second bound keeps an overlong map from running into the cell playback table, which starts
  // directly behind it.
  for (std::size_t i = 0; i < chain.programMap.size() && i < k; ++i) c[programMap + i] = chain.programMap[i];

  uint8_t* playback = c + programMap + k;
  // Cell position follows the n playback entries of 24 bytes; both arrays are filled in one loop
  // with the same index, so entry i of each describes the same cell.
  uint8_t* position = playback + 24 * n;
  for (int i = 0; i < n; ++i) {
    const TitleChainCell& cell = chain.cells[i];
    uint8_t* p = playback + 24 * i;
    p[0] = cell.category;                                               // block_mode .. seamless_angle
    PutBcdTime(p + 4, cell.playbackTime);                               // playback_time
    PutBe32(p + 8, cell.firstSector);                                   // first_sector
    PutBe32(p + 12, 0);                                                 // first_ilvu_end_sector
    PutBe32(p + 16, cell.lastVobuStartSector);                          // last_vobu_start_sector
    PutBe32(p + 20, cell.lastSector);                                   // last_sector
    PutBe16(position + 4 * i, static_cast<uint32_t>(cell.vobId));       // cell_position[i].vob_id_nr
    PutBe16(position + 4 * i + 2, static_cast<uint32_t>(cell.cellId));  // cell_position[i].cell_nr
  }
  return table;
}

// Takes 12 bytes per cell after an 8-byte header; the byte after the cell number stays zero. The
// sectors are inclusive at both ends, and the cells are stored in the order given.
std::vector<uint8_t> WriteCellAddressTable(int vobCount, const std::vector<CellAddress>& cells) {
  std::vector<uint8_t> table(8 + 12 * cells.size());
  uint8_t* t = table.data();
  PutBe16(t + 0, static_cast<uint32_t>(vobCount));          // nr_of_vobs
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));  // last_byte
  for (std::size_t i = 0; i < cells.size(); ++i) {
    uint8_t* e = t + 8 + 12 * i;
    PutBe16(e + 0, static_cast<uint32_t>(cells[i].vobId));  // vob_id
    e[2] = static_cast<uint8_t>(cells[i].cellId);           // cell_id
    PutBe32(e + 4, cells[i].firstSector);                   // start_sector
    PutBe32(e + 8, cells[i].lastSector);                    // last_sector
  }
  return table;
}

// Page i of the domain becomes VOB i + 1 with cell 1, the same numbers that WriteMenuPgciUt puts
// into the page's chain. Pages ending at 50 and 120 give the ranges 0..49 and 50..119.
std::vector<uint8_t> WriteMenuCellAddresses(const MenuLayout& menus, int firstPage, int pageCount) {
  std::vector<CellAddress> cells;
  for (int i = 0; i < pageCount; ++i) {
    const int page = firstPage + i;
    cells.push_back({i + 1, 1, MenuPageStart(menus, firstPage, page), menus.pages[page].endSector - 1});
  }
  return WriteCellAddressTable(pageCount, cells);
}

// --- Table plan ----------------------------------------------------------------

VtsTableSectors PlanVtsTables(int n, int menuPages, int m, int u) {
  std::size_t k = static_cast<std::size_t>(n + (n & 1));  // program map bytes: n rounded up to even
  VtsTableSectors plan;
  plan.size[VtsTableSectors::Mat] = 1;
  // Counts a chapter for each cell. That is an upper limit, as the cells that start no program add
  // no chapter.
  plan.size[VtsTableSectors::PttSrpt] = SectorsFor(12 + 4 * std::size_t(n));
  // The 268 bytes are the 16 before the chain, its 0xEC fixed bytes and the 16-byte command table.
  // Each cell adds 24 bytes of playback and 4 of position.
  plan.size[VtsTableSectors::Pgcit] = SectorsFor(268 + k + 28 * std::size_t(n));
  // A page costs 338 bytes: an 8-byte search pointer and its 330-byte chain. Ten pages need 24 +
  // 3380 = 3404 bytes, which is two sectors. Without pages the menu tables take no space, and
  // BuildVtsInformation then does not place them.
  plan.size[VtsTableSectors::MenuPgciUt] = menuPages == 0 ? 0 : SectorsFor(24 + 338 * std::size_t(menuPages));
  plan.size[VtsTableSectors::TimeMaps] = SectorsFor(16 + 4 * std::size_t(m));
  plan.size[VtsTableSectors::MenuCellAddresses] = menuPages == 0 ? 0 : SectorsFor(8 + 12 * std::size_t(menuPages));
  // Allows one VOBU per page, as WriteMenuVobuMap writes. WriteVtsMenuVobuMap can write two per
  // page and so may need more than this.
  plan.size[VtsTableSectors::MenuVobuMap] = menuPages == 0 ? 0 : SectorsFor(4 + 4 * std::size_t(menuPages));
  plan.size[VtsTableSectors::CellAddresses] = SectorsFor(8 + 12 * std::size_t(n));
  plan.size[VtsTableSectors::VobuMap] = SectorsFor(4 + 4 * std::size_t(u));
  return plan;
}

// --- The information file ---------------------------------------------------

namespace {

// The values of one title set that the table writers share. The domain index d is v + 1, which is
// also the title set's number on the disc; endMarker is the first sector after the last cell.
struct VtsInputs {
  int v, d;                  // title set index, DomainIndex
  int n;                     // cells
  int firstPage, pageCount;  // F, N
  uint32_t menuSectors;      // M
  uint32_t endMarker;        // A(n)
};

// VOB and cell number of the title's first n cells: a cell with cellFlag 1
// starts the next VOB, any other cell after the first is the next cell of
// the same VOB.
struct CellId {
  int vob, cell;
};
// The flag of the first cell is not looked at, since the numbering starts there at VOB 1, cell 1.
// Flags 0, 0, 1, 0 give 1/1, 1/2, 2/1, 2/2. Both WritePgcit and WriteCellAddresses use this
// result, which keeps their numbers equal.
std::vector<CellId> CellIdsOf(const TitleLayout& title, int n) {
  std::vector<CellId> ids;
  CellId id{1, 1};
  for (int i = 0; i < n; ++i) {
    if (i >= 1) id = title.cells[i].cellFlag == 0 ? CellId{id.vob, id.cell + 1} : CellId{id.vob + 1, 1};
    ids.push_back(id);
  }
  return ids;
}

// Accepts the index one past the last cell and returns the end marker for it, so that the end of
// the last cell can be worked out like that of the others.
uint32_t CellFirstSector(const TitleLayout& title, int i) {
  return i < static_cast<int>(title.cells.size()) ? title.cells[i].firstSector : title.cellEndMarker;
}

}  // namespace

// Sectors count from the start of the title set: information file, menu VOB, title VOBs, backup.
// With s = 9, 100 menu sectors and 5000 title sectors, the menu starts at 9, the titles at 109,
// and the last sector is 5000 + 18 + 100 - 1 = 5117. The 2 * s covers the information file and its
// backup.
void WriteVtsiMatHead(uint8_t* mat, const VtsTableSectors& plan, uint32_t titleSectors, uint32_t menuSectors,
                      bool menus) {
  const uint32_t s = plan.Total();
  PutText(mat + 0x000, "DVDVIDEO-VTS");                                    // vts_identifier
  PutBe32(mat + 0x00C, titleSectors + 2 * s + menuSectors - 1);            // vts_last_sector
  PutBe32(mat + 0x01C, s - 1);                                             // vtsi_last_sector
  PutBe16(mat + 0x020, 0x0011);                                            // specification_version
  PutBe32(mat + 0x080, 0x000007FF);                                        // vtsi_last_byte
  PutBe32(mat + 0x0C0, menus ? s : 0);                                     // vtsm_vobs
  PutBe32(mat + 0x0C4, s + menuSectors);                                   // vtstt_vobs: VTS_nn_1.VOB on, as one run
  PutBe32(mat + 0x0C8, plan.StartOf(VtsTableSectors::PttSrpt));            // vts_ptt_srpt
  PutBe32(mat + 0x0CC, plan.StartOf(VtsTableSectors::Pgcit));              // vts_pgcit
  PutBe32(mat + 0x0D0, plan.StartOf(VtsTableSectors::MenuPgciUt));         // vtsm_pgci_ut
  PutBe32(mat + 0x0D4, plan.StartOf(VtsTableSectors::TimeMaps));           // vts_tmapt
  PutBe32(mat + 0x0D8, plan.StartOf(VtsTableSectors::MenuCellAddresses));  // vtsm_c_adt
  PutBe32(mat + 0x0DC, plan.StartOf(VtsTableSectors::MenuVobuMap));        // vtsm_vobu_admap
  PutBe32(mat + 0x0E0, plan.StartOf(VtsTableSectors::CellAddresses));      // vts_c_adt
  PutBe32(mat + 0x0E4, plan.StartOf(VtsTableSectors::VobuMap));            // vts_vobu_admap
}

namespace {

// One full sector, zero-filled, so the fields not set here or in WriteVtsiMatHead read as absent.
std::vector<uint8_t> WriteVtsiMat(const Project& project, const VtsInputs& in, const VtsTableSectors& plan) {
  std::vector<uint8_t> table(kSectorSize);
  uint8_t* mat = table.data();
  const bool menus = in.pageCount > 0;
  WriteVtsiMatHead(mat, plan, in.endMarker, in.menuSectors, menus);
  PutBe16(mat + 0x100, project.menuAspect[in.d] == Aspect4x3 ? 0x4300 : 0x4E00);   // vtsm_video_attr
  PutBe16(mat + 0x102, 0);                                                         // nr_of_vtsm_audio_streams
  // Menu pages carry their button highlights in one subpicture stream; without pages no stream is
  // declared.
  PutBe16(mat + 0x154, menus ? 1 : 0);                                             // nr_of_vtsm_subp_streams
  PutBe16(mat + 0x200, project.mainFeatureAspect == Aspect4x3 ? 0x4300 : 0x4E00);  // vts_video_attr
  PutBe16(mat + 0x202, 1);                                                         // nr_of_vts_audio_streams
  std::memcpy(mat + 0x204, kAc3StereoAttributes.data(), 8);  // vts_audio_attr[0]: AC-3, 48 kHz, 2 ch
  PutBe16(mat + 0x254, 0);                                   // nr_of_vts_subp_streams
  return table;
}

// Turns the title layout into a TitleChain and leaves the byte layout to WriteTitlePgcit. The
// record must hold a time for each of the n cells, which BuildVtsInformation makes sure of
// beforehand.
std::vector<uint8_t> WritePgcit(const Project& project, const TitleLayout& title, const TitleSetRecord& record,
                                const VtsInputs& in, int titleSetCount) {
  const int n = in.n;
  TitleChain chain;
  chain.programs = TitleProgramCount(title);
  // Stops at the count from TitleProgramCount, so the map and nr_of_programs agree even when more
  // than 99 cells start a program. Cells 1, 2 and 4 as program starts give the map 1, 2, 4.
  for (int i = 0; i < n && static_cast<int>(chain.programMap.size()) < chain.programs; ++i)
    if (title.cells[i].programStart == 1) chain.programMap.push_back(static_cast<uint8_t>(i + 1));
  chain.playbackTime = record.titleTime;
  chain.audioControl = {0x8000};  // available, stream 0
  const bool last = in.v == titleSetCount - 1;
  // The domain index is passed as the title set number, since both are the title set index plus 1.
  chain.post = TitlePostCommand(project.playbackPattern, last, in.d, DiscTargetsOf(project));
  const std::vector<CellId> ids = CellIdsOf(title, n);
  for (int i = 0; i < n; ++i) {
    const TitleLayout::Cell& cell = title.cells[i];
    // The first cell has nothing before it to join and gets 0x02, a new system clock. A further
    // cell of the same VOB plays on seamlessly (0x08); one that opens a new VOB is seamless too
    // but restarts the clock, 0x08 | 0x02 = 0x0A.
    uint8_t category = 0x02;
    if (i >= 1 && cell.cellFlag == 0) category = 0x08;
    if (i >= 1 && cell.cellFlag == 1) category = 0x0A;
    chain.cells.push_back({category, record.cellTime[i], cell.firstSector, cell.lastVobuSector, cell.lastSector,
                           ids[i].vob, ids[i].cell});
  }
  return WriteTitlePgcit(chain);
}

// Writes one language unit: 16 bytes up to the unit, its 8-byte header, 8 bytes per search
// pointer, then the chains. Three pages make 24 + 3 * 338 = 1038 bytes. Of the inputs it uses the
// page range, while the differences between kinds of disc come in through rules.
std::vector<uint8_t> WriteMenuPgciUt(const Project& project, const MenuLayout& menus, const VtsInputs& in,
                                     const MenuChainRules& rules) {
  const int count = in.pageCount;
  std::vector<uint8_t> table(24 + 338 * static_cast<std::size_t>(count));
  uint8_t* t = table.data();
  // Collects one bit for each kind of menu found among the pages; several pages of one kind set
  // the same bit again.
  uint8_t existence = 0;
  for (int i = 0; i < count; ++i) {
    int kind = project.pages[in.firstPage + i].kind;
    if (kind >= 0 && kind < 5) existence |= kMenuExistenceOfKind[kind];
  }
  PutBe16(t + 0, 0x0001);                                   // nr_of_lus
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));  // last_byte
  PutText(t + 8, "ja");                                     // lang_code
  t[11] = existence;                                        // lu[0].exists
  PutBe32(t + 12, 0x00000010);                              // lu[0].lang_start_byte

  uint8_t* unit = t + 16;
  PutBe16(unit + 0, static_cast<uint32_t>(count));            // nr_of_pgci_srp
  PutBe32(unit + 4, 338 * static_cast<uint32_t>(count) + 7);  // last_byte
  // Remembers which menus already have their entry page. The first page of a kind in page order
  // becomes the entry a player jumps to for that menu, and later pages of the kind keep the byte
  // from rules.
  bool kindSeen[5] = {};
  for (int i = 0; i < count; ++i) {
    const int page = in.firstPage + i;
    const MenuPage& p = project.pages[page];
    uint8_t category = rules.laterPageEntry;
    if (p.kind >= 0 && p.kind < 5 && !kindSeen[p.kind]) {
      kindSeen[p.kind] = true;
      category = VtsMenuEntryOfKind(p.kind);
    }
    // Counted from the start of the unit, not of the table, and past all the search pointers. With
    // three pages the chains start at 32, 362 and 692.
    uint32_t offset = 8 * static_cast<uint32_t>(count) + 330 * static_cast<uint32_t>(i) + 8;
    unit[8 + 8 * i] = category;             // pgci_srp[i].entry_id
    PutBe32(unit + 8 + 8 * i + 4, offset);  // pgci_srp[i].pgc_start_byte

    MenuChain chain;
    uint32_t start = MenuPageStart(menus, in.firstPage, page);
    chain.firstSector = start;
    chain.lastVobuSector = start;  // each menu page is one VOBU
    // The larger of the two is taken, so a layout value that lies before the page does not put the
    // last VOBU ahead of the first sector.
    if (rules.lastVobuOfLayout) chain.lastVobuSector = std::max(start, menus.pages[page].lastVobuSector);
    chain.lastSector = menus.pages[page].endSector - 1;
    chain.vobNumber = static_cast<uint16_t>(i + 1);
    // Palette contents and conversion are chosen by the same flag here and in WriteMenuChain: the
    // studio-range mapping needs true black as its input for the unused entries.
    chain.palette = rules.studioRangePalette ? PagePaletteOnBlack(p) : PagePalette(p);
    chain.studioRangePalette = rules.studioRangePalette;
    chain.audioControl0 = rules.audioControl0;
    // A blind page runs its button's jump at once, with seven pre-commands and no post command. An
    // ordinary page has six pre-commands and one post command, so both fill the seven places of
    // the command table.
    if (std::optional<std::vector<NavCommand>> blind = BlindPagePreCommands(project, page)) {
      chain.preCommands = std::move(*blind);
    } else {
      const MenuPreCommandBlock& block = PreCommandsFor(category);
      chain.preCommands.assign(block.begin(), block.end());
      chain.postCommands.push_back(kMenuPostCommand);
    }
    WriteMenuChain(unit + offset, chain);
  }
  return table;
}

// One entry stands for 3 seconds of playback, so title.timeMap has to be sampled at that interval;
// a different interval there needs the number changed here as well.
std::vector<uint8_t> WriteTimeMaps(const TitleLayout& title) { return WriteTimeMapTable(3, title.timeMap); }

std::vector<uint8_t> WriteMenuVobuMap(const MenuLayout& menus, const VtsInputs& in) {
  std::vector<uint32_t> starts;
  for (int i = 0; i < in.pageCount; ++i) starts.push_back(MenuPageStart(menus, in.firstPage, in.firstPage + i));
  return WriteVobuAddressMap(starts);
}

// A cell ends on the sector before the next one starts, and the last cell on the sector before the
// end marker. Starts at 0 and 300 with an end marker of 500 give 0..299 and 300..499, without
// gaps.
std::vector<uint8_t> WriteCellAddresses(const TitleLayout& title, int n) {
  const std::vector<CellId> ids = CellIdsOf(title, n);
  std::vector<CellAddress> cells;
  for (int i = 0; i < n; ++i)
    cells.push_back({ids[i].vob, ids[i].cell, CellFirstSector(title, i), CellFirstSector(title, i + 1) - 1});
  return WriteCellAddressTable(n, cells);
}

std::vector<uint8_t> WriteVobuMap(const TitleLayout& title) {
  std::vector<uint32_t> starts;
  for (const TitleLayout::Vobu& vobu : title.vobus) starts.push_back(vobu.startSector);
  return WriteVobuAddressMap(starts);
}

}  // namespace

// Lets a caller outside this namespace write the menu unit with its own rules. The fields left at
// zero are not read by WriteMenuPgciUt, which needs just the page range from in.
std::vector<uint8_t> WriteVtsMenuPgciUt(const Project& project, const MenuLayout& menus, int vtsIndex, int firstPage,
                                        int pageCount, const MenuChainRules& rules) {
  VtsInputs in{};
  in.v = vtsIndex;
  in.d = vtsIndex + 1;
  in.firstPage = firstPage;
  in.pageCount = pageCount;
  return WriteMenuPgciUt(project, menus, in, rules);
}

// The number of entries depends on the pages, so the table begins as its 4-byte header and grows
// by one entry at a time.
std::vector<uint8_t> WriteVtsMenuVobuMap(const MenuLayout& menus, int firstPage, int pageCount) {
  std::vector<uint8_t> table(4);
  // The position is taken from table.data() after the resize, because growing may move the buffer.
  auto add = [&table](uint32_t sector) {
    table.resize(table.size() + 4);
    PutBe32(table.data() + table.size() - 4, sector);  // vobu_start_sectors
  };
  for (int i = 0; i < pageCount; ++i) {
    const uint32_t start = MenuPageStart(menus, firstPage, firstPage + i);
    add(start);
    // A page starting at sector 100 with its last VOBU at 140 gets two entries, 100 and 140. When
    // both are the same sector the entry is not repeated.
    if (menus.pages[firstPage + i].lastVobuSector > start) add(menus.pages[firstPage + i].lastVobuSector);
  }
  // Set last, once the final size is known.
  PutBe32(table.data(), static_cast<uint32_t>(table.size() - 1));  // last_byte
  return table;
}

std::vector<uint8_t> BuildVtsInformation(const Project& project, const MenuLayout& menus, const TitleLayout& title,
                                         const TitleSetRecord& record, int vtsIndex, int titleSetCount) {
  // The title set uses domain vtsIndex + 1, which has to be a valid index into the domains read
  // below.
  assert(vtsIndex >= 0 && vtsIndex < kDomainCount - 1);
  VtsInputs in;
  in.v = vtsIndex;
  in.d = vtsIndex + 1;
  in.n = static_cast<int>(title.cells.size());
  // The first page is limited before the count, because the count's upper bound is what is left
  // after it. Together they keep firstPage + pageCount within kMaxPages.
  in.firstPage = ClampInt(menus.domains[in.d].firstPage, 0, kMaxPages);
  in.pageCount = ClampInt(menus.domains[in.d].pageCount, 0, kMaxPages - in.firstPage);
  in.menuSectors = MenuSectorsOf(menus, in.d);
  in.endMarker = title.cellEndMarker;

  // Has to come before the head table is written, since that stores the start sector of the other
  // tables.
  VtsTableSectors plan =
      PlanVtsTables(in.n, in.pageCount, static_cast<int>(title.timeMap.size()), static_cast<int>(title.vobus.size()));
  PlannedInformationFile file(plan);

  // cellTime may be missing when ComputeCellTimes was not run for this layout.
  TitleSetRecord times = record;
  if (times.cellTime.size() != title.cells.size()) ComputeCellTimes(title, times);

  file.Place(VtsTableSectors::Mat, WriteVtsiMat(project, in, plan));
  file.Place(VtsTableSectors::PttSrpt, WritePttSrpt(TitleProgramCount(title)));
  file.Place(VtsTableSectors::Pgcit, WritePgcit(project, title, times, in, titleSetCount));
  // The default rules are used here: one VOBU per page, full-range palette and no menu audio. They
  // fit the one entry per page that WriteMenuVobuMap stores.
  if (in.pageCount > 0) file.Place(VtsTableSectors::MenuPgciUt, WriteMenuPgciUt(project, menus, in, MenuChainRules{}));
  file.Place(VtsTableSectors::TimeMaps, WriteTimeMaps(title));
  if (in.pageCount > 0) {
    file.Place(VtsTableSectors::MenuCellAddresses, WriteMenuCellAddresses(menus, in.firstPage, in.pageCount));
    file.Place(VtsTableSectors::MenuVobuMap, WriteMenuVobuMap(menus, in));
  }
  file.Place(VtsTableSectors::CellAddresses, WriteCellAddresses(title, in.n));
  file.Place(VtsTableSectors::VobuMap, WriteVobuMap(title));
  return file.Take();
}

// File numbers start at 1 while the index starts at 0: index 0 with IFO gives VTS_01_0.IFO after
// the output folder.
std::string VtsInformationName(const Project& project, int vtsIndex, const char* extension) {
  return std::string(FieldText(project.workOutputFolder)) + TitleSetFileName(vtsIndex + 1, 0, extension);
}

// Builds the file once and writes the same bytes under both names, so the backup cannot differ
// from the original.
int WriteVtsInformation(const Project& project, const MenuLayout& menus, const TitleLayout& title,
                        TitleSetRecord& record, int vtsIndex, int titleSetCount, const DosToHost& toHost,
                        std::string& failedName) {
  std::vector<uint8_t> file = BuildVtsInformation(project, menus, title, record, vtsIndex, titleSetCount);
  // Set before the checks, so the record holds 0 sectors when the file could not be built. If just
  // the writing fails, it already holds the size of the file that was built.
  record.informationSectors = static_cast<uint32_t>(file.size() / kSectorSize);
  if (file.empty()) {  // a table outgrew its plan
    failedName = VtsInformationName(project, vtsIndex, "IFO");
    return kVtsInformationNotCreated;
  }
  // On failure this call is given failedName to fill in, as the file concerned may be either of
  // the two.
  if (!WriteInformationPair(file, VtsInformationName(project, vtsIndex, "IFO"),
                            VtsInformationName(project, vtsIndex, "BUP"), toHost, failedName))
    return kVtsInformationNotCreated;
  return kVtsInformationWritten;
}

}  // namespace brambling

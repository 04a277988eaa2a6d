// The video title set information file VTS_nn_0.IFO and its identical
// backup VTS_nn_0.BUP: one title (the dummy main feature, one program chain
// with one cell per chapter) and, when the title set has menu pages, one menu
// language unit with one program chain per page. Also the helpers that the
// VMG writer shares: cell times, palette conversion, menu pre-commands and
// the 330-byte menu program chain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "disc/information_files.h"
#include "model/project.h"
#include "mux/vob_layout.h"
#include "nav/button_command.h"

namespace brambling {

// Kept per title set for the VMG writer.
struct TitleSetRecord {
  std::vector<BcdTime> cellTime;    // per cell
  BcdTime titleTime{};              // the whole title
  uint32_t informationSectors = 0;  // S: one copy; the backup is as large
};

// --- Programs ------------------------------------------------------------------

// DVD-Video allows at most 99 programs in a program chain and 99 chapters in
// a title, while a title may have up to 255 cells (a 60 s title that changes
// its picture every 0.5 s has 120).
inline constexpr int kMaxTitlePrograms = 99;
// The title's programs, which are also its chapters: its program-start cells,
// at most kMaxTitlePrograms; the cells after the last one play on in it.
int TitleProgramCount(const TitleLayout& title);

// --- Cell times --------------------------------------------------------------

// cellTime and titleTime of a title set from its cells' durations.
void ComputeCellTimes(const TitleLayout& title, TitleSetRecord& record);

// --- Palette -----------------------------------------------------------------

struct RgbTriple {
  uint8_t red, green, blue;
};
using RgbPalette = std::array<RgbTriple, 16>;
using PaletteEntry = std::array<uint8_t, 4>;  // 0, Y, Cr, Cb

// Every entry 16, 16, 16 except entry 1 = 192, 192, 192 and 5 = 128, 234, 234.
RgbPalette PaletteTemplate();
// The template with entries 1, 5, 9 and 13 replaced by the page's menu-button
// selected and activated and link-button selected and activated colours: the
// highlight colours 1, 5, 9 and 13 of the page's NAV pack.
RgbPalette PagePalette(const MenuPage& page);
// As PagePalette, every other entry black (0, 0, 0): the template's
// 16, 16, 16 is black only to the full-range conversion.
RgbPalette PagePaletteOnBlack(const MenuPage& page);
// Y, Cr and Cb limited to 0..255.
std::array<PaletteEntry, 16> ConvertPalette(const RgbPalette& rgb);
// In studio range, as the finished menus' samples and a player's
// subpicture decoder expect: ConvertPalette's entries brought to Y 16..235,
// Cr and Cb 16..240.
std::array<PaletteEntry, 16> ConvertPaletteStudioRange(const RgbPalette& rgb);

// --- Commands ----------------------------------------------------------------

using MenuPreCommandBlock = std::array<NavCommand, 6>;
// Block 0..5 of the menu pre-commands (block 0 does nothing).
const MenuPreCommandBlock& MenuPreCommandBlockOf(int block);
// The block for a program chain's category byte: 0x82 -> 4, 0x83 -> 5,
// 0x84 -> 2, 0x85 -> 1, 0x86 -> 3, 0x87 -> 5, any other -> 0.
const MenuPreCommandBlock& PreCommandsFor(uint8_t category);

// Post command of every title by playback pattern, for a title set that is
// or is not the last one built; eight zero bytes for a pattern outside 0..7.
NavCommand TitlePostCommand(int playbackPattern, bool lastTitleSet);
// The post command the build writes for the title of title set titleSet
// (1..99): the one above unless it calls a menu the disc lacks. A title that
// should return to the title menu then returns to its title set's root
// menu, one that should return to the root menu to the title menu; failing
// both, to its title set's chapter, audio, subtitle or angle menu, in that
// order; failing all, playback ends (a call of a missing menu stops a player).
NavCommand TitlePostCommand(int playbackPattern, bool lastTitleSet, int titleSet, const DiscTargets& disc);

inline constexpr NavCommand kMenuPostCommand = MovGprm(0, 1);  // GPRM0 := 1

// The first menu button's command when page is a blind page that may be one
// (the first page of the project, or the first page of a title set's root
// menu, with blind = 1); nullopt otherwise, and also for a blind page without
// menu buttons, which then gets the command table of an ordinary page.
std::optional<NavCommand> BlindPageCommand(const Project& project, int page);
// The pre-commands of that blind page's chain: its first menu button's
// command, then block 0; it has no post command. nullopt as above.
std::optional<std::vector<NavCommand>> BlindPagePreCommands(const Project& project, int page);

// --- Menu program chain --------------------------------------------------------

inline constexpr std::size_t kMenuChainSize = 330;

// The values in which the menu chains of the title sets and of the video
// manager differ; the rest of the 330 bytes is fixed.
struct MenuChain {
  BcdTime playbackTime{{0x00, 0x00, 0x00, 0xD2}};
  uint8_t stillTime = 0xFF;  // 0xFF: shown until a button is activated
  uint32_t firstSector = 0;  // start of the page in its menu VOB file
  uint32_t lastVobuSector = 0;
  uint32_t lastSector = 0;
  uint16_t vobNumber = 1;
  RgbPalette palette{};
  bool studioRangePalette = false;       // ConvertPaletteStudioRange instead of ConvertPalette
  uint16_t audioControl0 = 0;            // audio_control[0]: 0x8000 when the menu carries stream 0
  std::vector<NavCommand> preCommands;   // at most 7 together with
  std::vector<NavCommand> postCommands;  // the post commands
};

// How the menu chains of a domain are written; the defaults are those of
// the intermediate disc (`brambling build`), whose pages that are no menu's entry carry 0x80.
struct MenuChainRules {
  uint8_t laterPageEntry = 0x80;  // entry_id of a page that is no menu's entry
  bool studioRangePalette = false;
  uint16_t audioControl0 = 0;
  // last_vobu_start_sector as MenuLayout records it (a page of several
  // VOBUs) instead of the page's start (every page one VOBU).
  bool lastVobuOfLayout = false;
};

// Writes kMenuChainSize bytes at chain (which must be zero).
void WriteMenuChain(uint8_t* chain, const MenuChain& menuChain);
// Header 8 bytes (counts, end address), then the commands; returns its size.
std::size_t WriteCommandTable(uint8_t* table, const std::vector<NavCommand>& pre, const std::vector<NavCommand>& post);

// Sector total of a domain's menu VOB file: 0 when it has no pages.
uint32_t MenuSectorsOf(const MenuLayout& menus, int domainIndex);
// Start sector of a page in its domain's menu VOB: the end of the domain's
// page before it, 0 for the domain's first page.
uint32_t MenuPageStart(const MenuLayout& menus, int firstPage, int page);
// vts_tmapt of one title: the unit in seconds and each entry's sector
// (the discontinuity bit included).
std::vector<uint8_t> WriteTimeMapTable(int unitSeconds, const std::vector<uint32_t>& entries);
// vobu_admap_t: the first sector of every VOBU.
std::vector<uint8_t> WriteVobuAddressMap(const std::vector<uint32_t>& vobuStarts);
// The entry chain of a title set's one title, as both discs' VTS_PGCIT
// holds it: one program per entry of programMap, a post command, no
// subpictures, a black palette.
struct TitleChainCell {
  uint8_t category = 0x02;  // block_mode .. seamless_angle (0x02 stc_discontinuity, 0x08 seamless_play)
  BcdTime playbackTime{};
  uint32_t firstSector = 0;
  uint32_t lastVobuStartSector = 0;
  uint32_t lastSector = 0;
  int vobId = 1;
  int cellId = 1;
};
struct TitleChain {
  int programs = 0;
  std::vector<uint8_t> programMap;  // the cell (1-based) each program starts at
  BcdTime playbackTime{};
  std::vector<uint16_t> audioControl;  // audio_control of each stream (at most 8)
  NavCommand post{};
  std::vector<TitleChainCell> cells;
};
std::vector<uint8_t> WriteTitlePgcit(const TitleChain& chain);

// One cell of a cell address table (c_adt).
struct CellAddress {
  int vobId = 1;
  int cellId = 1;
  uint32_t firstSector = 0;
  uint32_t lastSector = 0;
};
// c_adt: the number of VOBs, then each cell's VOB, id and sectors.
std::vector<uint8_t> WriteCellAddressTable(int vobCount, const std::vector<CellAddress>& cells);
// vts_ptt_srpt of one title whose chapter k + 1 is program k + 1.
std::vector<uint8_t> WritePttSrpt(int programs);
// The menu cell address table of a domain (VTSM_C_ADT, VMGM_C_ADT): one VOB
// of one cell per page.
std::vector<uint8_t> WriteMenuCellAddresses(const MenuLayout& menus, int firstPage, int pageCount);

// The menu tables of title set index vtsIndex with pageCount > 0 pages from
// firstPage: VTSM_PGCI_UT by rules, and VTSM_VOBU_ADMAP (a page's start, and
// its last VOBU's when that starts later).
std::vector<uint8_t> WriteVtsMenuPgciUt(const Project& project, const MenuLayout& menus, int vtsIndex, int firstPage,
                                        int pageCount, const MenuChainRules& rules);
std::vector<uint8_t> WriteVtsMenuVobuMap(const MenuLayout& menus, int firstPage, int pageCount);

// --- The information file ---------------------------------------------------

// The nine tables of a VTS information file.
struct VtsTableSectors : InformationTablePlan<9> {
  enum Table { Mat, PttSrpt, Pgcit, MenuPgciUt, TimeMaps, MenuCellAddresses, MenuVobuMap, CellAddresses, VobuMap };
};
VtsTableSectors PlanVtsTables(int cellCount, int menuPages, int timeMapEntries, int vobuCount);
// The head of vtsi_mat both discs share (0x000-0x0E7): the identifier, the
// last sectors and where each table of the plan starts; the title VOBs
// take titleSectors, the menu VOB menuSectors (menus: it exists).
void WriteVtsiMatHead(uint8_t* mat, const VtsTableSectors& plan, uint32_t titleSectors, uint32_t menuSectors,
                      bool menus);

// The whole file, S sectors; empty when a table outgrew its plan.
// titleSetCount is the number of title sets built; record holds the cell
// times of ComputeCellTimes.
std::vector<uint8_t> BuildVtsInformation(const Project& project, const MenuLayout& menus, const TitleLayout& title,
                                         const TitleSetRecord& record, int vtsIndex, int titleSetCount);

inline constexpr int kVtsInformationWritten = 0;
inline constexpr int kVtsInformationNotCreated = 1;

// Writes "%sVTS_%02d_0.IFO" and ".BUP" under workOutputFolder and sets S in
// record. 1 when a file cannot be created or written; failedName is then its
// full DOS name.
int WriteVtsInformation(const Project& project, const MenuLayout& menus, const TitleLayout& title,
                        TitleSetRecord& record, int vtsIndex, int titleSetCount, const DosToHost& toHost,
                        std::string& failedName);

// "%sVTS_%02d_0.<extension>" for title set index vtsIndex.
std::string VtsInformationName(const Project& project, int vtsIndex, const char* extension);

}  // namespace brambling

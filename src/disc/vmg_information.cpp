#include "disc/vmg_information.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "base/big_endian.h"
#include "base/sjis.h"
#include "disc/main_feature_settings.h"
#include "disc/vts_information.h"
#include "mux/disc_file_names.h"
#include "nav/button_command.h"

namespace brambling {

namespace {

constexpr NavCommand kCurrentTitleToGprm0 = MovGprmFromSprm(0, kSprmTitle);
constexpr NavCommand kJumpTitle1 = JumpTT(1);
constexpr std::size_t kFirstPlayChainOffset = 0x400;

struct TitleMenuPages {
  int first = 0, count = 0;      // F, N
  uint32_t sectors = 0;          // M(0)
  std::optional<int> firstPlay;  // j
};

TitleMenuPages TitleMenuPagesOf(const Project& project, const MenuLayout& menus) {
  TitleMenuPages pages;
  pages.first = std::clamp(menus.domains[0].firstPage, 0, kMaxPages);
  pages.count = std::clamp(menus.domains[0].pageCount, 0, kMaxPages - pages.first);
  pages.sectors = MenuSectorsOf(menus, 0);
  pages.firstPlay = FirstPlayPagePosition(project, menus);
  return pages;
}

// Display time of the First Play page in seconds and its VOBUs (0.5 s each).
int FirstPlaySeconds(const MenuPage& page) { return (page.firstPlay & 0xFF) + 1; }

int MenuVobuEntries(const Project& project, const TitleMenuPages& pages) {
  if (!pages.firstPlay) return pages.count;
  return pages.count - 1 + 2 * FirstPlaySeconds(project.pages[pages.first + *pages.firstPlay]);
}

// Next-title chain: GPRM0 := current title; for k = 1 .. T - 1 jump to title
// k + 1 when GPRM0 = k; otherwise title 1. With T above the disc's titles
// the pairs past them jump to title 1 too: a jump to a title the disc lacks
// stops a player.
std::vector<NavCommand> NextTitleCommands(int t, int discTitles) {
  std::vector<NavCommand> commands{kCurrentTitleToGprm0};
  for (int k = 1; k <= t - 1; ++k) {
    const uint8_t title = static_cast<uint8_t>(k);
    const uint8_t next = k + 1 <= discTitles ? static_cast<uint8_t>(k + 1) : uint8_t{1};
    commands.push_back(MovGprm(1, title));
    commands.push_back(JumpTTIfEqual(next, 0, 1));
  }
  commands.push_back(kJumpTitle1);
  return commands;
}

std::size_t NextTitleChainSize(int t) { return 244 + 16 * std::size_t(t); }  // Q

// A crossing chain: no programs or cells, one pre-command (the jump).
constexpr std::size_t kCrossingChainSize = 0xEC + 8 + 8;

void WriteCrossingChain(uint8_t* chain, const NavCommand& jump) {
  chain[0x07] = 0xC0;                           // playback_time: 00 00 00 C0
  PutBe16(chain + 0xE4, 0x00EC);                // command_tbl_offset
  WriteCommandTable(chain + 0xEC, {jump}, {});  // nr_of_pre 1, the jump
}

VmgTableSectors PlanVmgTables(const Project& project, const TitleMenuPages& pages, int titleSets, int t,
                              std::size_t crossingChains) {
  const std::size_t n = static_cast<std::size_t>(pages.count);
  VmgTableSectors plan;
  plan.size[VmgTableSectors::Mat] = 1;
  plan.size[VmgTableSectors::TitleSearch] = 1;
  plan.size[VmgTableSectors::MenuPgciUt] =
      SectorsFor(32 + NextTitleChainSize(t) + 338 * n + (8 + kCrossingChainSize) * crossingChains);
  plan.size[VmgTableSectors::ParentalMgmt] = 0;
  plan.size[VmgTableSectors::VtsAttributeTable] = SectorsFor(8 + 780 * std::size_t(titleSets));
  plan.size[VmgTableSectors::TextData] = 0;
  // One sector for every project the editor can make; a damaged First Play
  // time (up to 256 s) may need a second one for the VOBU map.
  plan.size[VmgTableSectors::MenuCellAddresses] = n == 0 ? 0 : SectorsFor(8 + 12 * n);
  plan.size[VmgTableSectors::MenuVobuMap] =
      n == 0 ? 0 : SectorsFor(4 + 4 * std::size_t(MenuVobuEntries(project, pages)));
  return plan;
}

std::vector<uint8_t> WriteVmgiMat(const Project& project, const TitleMenuPages& pages, const VmgTableSectors& plan,
                                  int titleSets, const NavCommand& firstPlayCommand, const VmgRules& rules) {
  std::vector<uint8_t> table(kSectorSize);
  uint8_t* mat = table.data();
  const uint32_t s = plan.Total();
  const bool menus = pages.count > 0;
  PutText(mat + 0x000, "DVDVIDEO-VMG");                                        // vmg_identifier
  PutBe32(mat + 0x00C, 2 * s + pages.sectors - 1);                             // vmg_last_sector
  PutBe32(mat + 0x01C, s - 1);                                                 // vmgi_last_sector
  PutBe16(mat + 0x020, 0x0010);                                                // specification_version
  PutBe32(mat + 0x022, uint32_t{rules.regionMask} << 16);                      // vmg_category: region mask
  PutBe16(mat + 0x026, 1);                                                     // vmg_nr_of_volumes
  PutBe16(mat + 0x028, 1);                                                     // vmg_this_volume_nr
  mat[0x02A] = 1;                                                              // disc_side
  PutBe16(mat + 0x03E, static_cast<uint32_t>(titleSets));                      // vmg_nr_of_title_sets
  PutText(mat + 0x040, "BRAMBLING/CORVID");                                    // provider_identifier
  PutBe32(mat + 0x080, 0x000004FB);                                            // vmgi_last_byte
  PutBe32(mat + 0x084, kFirstPlayChainOffset);                                 // first_play_pgc
  PutBe32(mat + 0x0C0, menus ? s : 0);                                         // vmgm_vobs
  PutBe32(mat + 0x0C4, plan.StartOf(VmgTableSectors::TitleSearch));            // tt_srpt
  PutBe32(mat + 0x0C8, plan.StartOf(VmgTableSectors::MenuPgciUt));             // vmgm_pgci_ut
  PutBe32(mat + 0x0CC, plan.StartOf(VmgTableSectors::ParentalMgmt));           // ptl_mait
  PutBe32(mat + 0x0D0, plan.StartOf(VmgTableSectors::VtsAttributeTable));      // vts_atrt
  PutBe32(mat + 0x0D4, plan.StartOf(VmgTableSectors::TextData));               // txtdt_mgi
  PutBe32(mat + 0x0D8, plan.StartOf(VmgTableSectors::MenuCellAddresses));      // vmgm_c_adt
  PutBe32(mat + 0x0DC, plan.StartOf(VmgTableSectors::MenuVobuMap));            // vmgm_vobu_admap
  PutBe16(mat + 0x100, project.menuAspect[0] == Aspect4x3 ? 0x4300 : 0x4E00);  // vmgm_video_attr
  PutBe16(mat + 0x102, static_cast<uint32_t>(rules.menuAudioStreams));         // nr_of_vmgm_audio_streams
  if (rules.menuAudioStreams > 0) std::memcpy(mat + 0x104, kAc3StereoAttributes.data(), 8);  // vmgm_audio_attr
  PutBe16(mat + 0x154, menus ? 1 : 0);                                                       // nr_of_vmgm_subp_streams

  uint8_t* fp = mat + kFirstPlayChainOffset;             // First Play chain
  PutBe32(fp + 0x08, 0x01FFFFEF);                        // prohibited_ops
  PutBe16(fp + 0xE4, 0x00EC);                            // command_tbl_offset
  WriteCommandTable(fp + 0xEC, {firstPlayCommand}, {});  // command_tbl: one pre-command
  return table;
}

std::vector<uint8_t> WriteTitleSearch(const std::vector<VmgTitleSet>& titleSets, const MenuLayout& menus,
                                      uint32_t vmgSectors, uint32_t titleMenuSectors, uint8_t titleType) {
  const uint32_t v = static_cast<uint32_t>(titleSets.size());
  std::vector<uint8_t> table(8 + 12 * std::size_t{v});
  uint8_t* t = table.data();
  PutBe16(t + 0, v);                                        // nr_of_srpts
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));  // last_byte
  uint32_t start = 2 * vmgSectors + titleMenuSectors;
  for (uint32_t i = 0; i < v; ++i) {
    uint8_t* e = t + 8 + 12 * i;
    e[0] = titleType;  // title[i].pb_ty: one sequential chain, commands in pre/post and the title domain
    e[1] = 0x01;       // nr_of_angles
    PutBe16(e + 2, static_cast<uint32_t>(titleSets[i].chapterCount));  // nr_of_ptts
    PutBe16(e + 4, 0);                                                 // parental_id
    e[6] = static_cast<uint8_t>(i + 1);                                // title_set_nr
    e[7] = 1;                                                          // vts_ttn
    PutBe32(e + 8, start);                                             // title_set_sector
    start += 2 * titleSets[i].informationSectors + titleSets[i].titleSectors + MenuSectorsOf(menus, i + 1);
  }
  return table;
}

std::vector<uint8_t> WriteMenuPgciUt(const Project& project, const MenuLayout& menus, const TitleMenuPages& pages,
                                     int titles, int discTitles, const NavCommand& firstPlayJump,
                                     const std::vector<NavCommand>& crossing, const MenuChainRules& rules) {
  const uint32_t n = static_cast<uint32_t>(pages.count);
  const uint32_t c = static_cast<uint32_t>(crossing.size());
  const uint32_t q = static_cast<uint32_t>(NextTitleChainSize(titles));
  const uint32_t chains = n + 1 + c;  // the next-title chain, one per page, the crossing chains
  const uint32_t pointers = 8 * chains;
  const uint32_t crossingBytes = static_cast<uint32_t>(8 + kCrossingChainSize) * c;
  std::vector<uint8_t> table(338 * std::size_t{n} + 16 * static_cast<std::size_t>(titles) + 276 + crossingBytes);
  uint8_t* t = table.data();
  PutBe16(t + 0, 1);                                        // nr_of_lus
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));  // last_byte
  PutText(t + 8, "ja");                                     // lang_code
  t[11] = 0x80;                                             // lu[0].exists: title menu
  PutBe32(t + 12, 0x00000010);                              // lu[0].lang_start_byte

  uint8_t* unit = t + 16;
  PutBe16(unit + 0, chains);                                       // nr_of_pgci_srp
  PutBe32(unit + 4, 338 * n + 16 * titles + 259 + crossingBytes);  // last_byte
  PutBe32(unit + 8, 0x00000000);                                   // pgci_srp[0].entry_id
  PutBe32(unit + 12, pointers + 8);                                //          pgc_start_byte

  uint8_t* next = unit + pointers + 8;  // chain 1: the next-title chain
  next[0x07] = 0xC0;                    // playback_time 00 00 00 C0
  PutBe16(next + 0xE4, 0x00EC);         // command_tbl_offset
  WriteCommandTable(next + 0xEC, NextTitleCommands(titles, discTitles), {});

  // Chains n + 2 ..: the crossing chains, after the pages' chains.
  for (uint32_t j = 0; j < c; ++j) {
    const uint32_t offset = pointers + q + 330 * n + static_cast<uint32_t>(kCrossingChainSize) * j + 8;
    uint8_t* pointer = unit + 8 + 8 * (n + 1 + j);
    PutBe32(pointer + 0, 0x00000000);  // entry_id: no menu's entry
    PutBe32(pointer + 4, offset);      // pgc_start_byte
    WriteCrossingChain(unit + offset, crossing[j]);
  }

  bool entrySeen = false;
  for (int i = 0; i < pages.count; ++i) {
    const int page = pages.first + i;
    const MenuPage& p = project.pages[page];
    const bool firstPlay = pages.firstPlay && *pages.firstPlay == i;
    uint8_t category = 0x00;
    if (!firstPlay && !entrySeen) {
      category = 0x80 | kTitleMenuId;  // entry chain of the title menu
      entrySeen = true;
    }
    uint32_t offset = pointers + q + 330 * static_cast<uint32_t>(i) + 8;
    unit[16 + 8 * i] = category;             // pgci_srp[i + 1].entry_id
    PutBe32(unit + 16 + 8 * i + 4, offset);  //              pgc_start_byte

    MenuChain chain;
    chain.firstSector = MenuPageStart(menus, pages.first, pages.first + i);
    chain.lastVobuSector = menus.pages[page].lastVobuSector;
    chain.lastSector = menus.pages[page].endSector - 1;
    chain.vobNumber = static_cast<uint16_t>(i + 1);
    chain.palette = rules.studioRangePalette ? PagePaletteOnBlack(p) : PagePalette(p);
    chain.studioRangePalette = rules.studioRangePalette;
    chain.audioControl0 = rules.audioControl0;
    if (firstPlay) {
      int seconds = FirstPlaySeconds(p);
      chain.playbackTime = MakeBcdTime(0, seconds / 60, seconds % 60, 0);
      chain.stillTime = 0x00;
      const MenuPreCommandBlock& block0 = MenuPreCommandBlockOf(0);
      chain.preCommands.assign(block0.begin(), block0.end());
      chain.postCommands.push_back(firstPlayJump);
    } else if (std::optional<std::vector<NavCommand>> blind = BlindPagePreCommands(project, page)) {
      chain.preCommands = std::move(*blind);
    } else {
      const MenuPreCommandBlock& block = PreCommandsFor(category);
      chain.preCommands.assign(block.begin(), block.end());
      chain.preCommands.push_back(kMenuPostCommand);
    }
    WriteMenuChain(unit + offset, chain);
  }
  return table;
}

std::vector<uint8_t> WriteVtsAttributeTable(const std::vector<VtsAttributes>& attributes) {
  const uint32_t v = static_cast<uint32_t>(attributes.size());
  std::vector<uint8_t> table(8 + 780 * std::size_t{v});
  uint8_t* t = table.data();
  PutBe16(t + 0, v);                                        // nr_of_vtss
  PutBe32(t + 4, static_cast<uint32_t>(table.size() - 1));  // last_byte
  for (uint32_t i = 0; i < v; ++i) {
    uint32_t offset = 4 * v + 776 * i + 8;
    PutBe32(t + 8 + 4 * i, offset);  // vts_atrt_offsets[i]
    uint8_t* record = t + offset;
    PutBe32(record + 0, 0x00000307);                                    // vts[i].last_byte
    PutBe32(record + 4, 0x00000000);                                    // vts_cat
    std::memcpy(record + 8, attributes[i].data(), kVtsAttributesSize);  // vtsm_vobs_attr on, as in VTS_nn_0.IFO
  }
  return table;
}

// As long as the VOBUs it lists: one per page, those of the First Play page.
std::vector<uint8_t> WriteMenuVobuMap(const Project& project, const MenuLayout& menus, const TitleMenuPages& pages) {
  std::vector<uint8_t> table(4);
  auto add = [&table](uint32_t sector) {
    table.resize(table.size() + 4);
    PutBe32(table.data() + table.size() - 4, sector);  // vobu_start_sectors
  };
  for (int i = 0; i < pages.count; ++i) {
    uint32_t start = MenuPageStart(menus, pages.first, pages.first + i);
    if (pages.firstPlay && *pages.firstPlay == i) {
      // The First Play page's VOBUs are all of one size.
      uint32_t u = 2 * static_cast<uint32_t>(FirstPlaySeconds(project.pages[pages.first + i]));
      uint32_t step = (menus.pages[pages.first + i].endSector - start) / u;
      for (uint32_t k = 0; k < u; ++k) add(start + k * step);
    } else {
      add(start);
    }
  }
  PutBe32(table.data(), static_cast<uint32_t>(table.size() - 1));  // last_byte
  return table;
}

}  // namespace

std::optional<int> FirstPlayPagePosition(const Project& project, const MenuLayout& menus) {
  int first = std::clamp(menus.domains[0].firstPage, 0, kMaxPages);
  int count = std::clamp(menus.domains[0].pageCount, 0, kMaxPages - first);
  for (int i = 0; i < count; ++i)
    if (static_cast<uint32_t>(project.pages[first + i].firstPlay) & 0x80000000u) return i;
  return std::nullopt;
}

std::vector<uint8_t> BuildVmgInformation(const Project& project, const MenuLayout& menus,
                                         const std::vector<VmgTitleSet>& titleSets,
                                         const std::vector<VtsAttributes>& attributes, const VmgRules& rules) {
  assert(titleSets.size() <= kDomainCount - 1);
  const int v = static_cast<int>(titleSets.size());
  const int t = ChainTitleCount(project.titleCount, v);
  std::vector<VtsAttributes> records = attributes;
  records.resize(titleSets.size(), VtsAttributes{});
  const TitleMenuPages pages = TitleMenuPagesOf(project, menus);
  // Where First Play leads, or the nearest the disc has: a start-up jump to
  // a menu or title the disc lacks stops a player at once.
  const DiscTargets disc = DiscTargetsOf(project);
  const NavCommand firstPlayJump = FirstPlayJump(project.firstPlaySetting, disc);
  // Title-set menu buttons into another title set jump to these chains.
  const CrossingChains crossing = CrossingChainsOf(project, disc);

  const VmgTableSectors plan = PlanVmgTables(project, pages, v, t, crossing.jumps.size());
  PlannedInformationFile file(plan);

  NavCommand firstPlayCommand = firstPlayJump;
  if (pages.firstPlay)  // jump to the First Play page's chain j + 2
    firstPlayCommand = JumpSSVmgmPgcn(static_cast<uint8_t>(*pages.firstPlay + 2));

  file.Place(VmgTableSectors::Mat, WriteVmgiMat(project, pages, plan, v, firstPlayCommand, rules));
  file.Place(VmgTableSectors::TitleSearch,
             WriteTitleSearch(titleSets, menus, plan.Total(), pages.sectors, rules.titleType));
  file.Place(VmgTableSectors::MenuPgciUt,
             WriteMenuPgciUt(project, menus, pages, t, v, firstPlayJump, crossing.jumps, rules.menuChains));
  file.Place(VmgTableSectors::VtsAttributeTable, WriteVtsAttributeTable(records));
  if (pages.count > 0) {
    file.Place(VmgTableSectors::MenuCellAddresses, WriteMenuCellAddresses(menus, pages.first, pages.count));
    file.Place(VmgTableSectors::MenuVobuMap, WriteMenuVobuMap(project, menus, pages));
  }
  return file.Take();
}

int WriteVmgInformation(const Project& project, const MenuLayout& menus, const std::vector<VmgTitleSet>& titleSets,
                        const DosToHost& toHost, std::string& failedName) {
  std::vector<VtsAttributes> attributes;
  for (std::size_t v = 0; v < titleSets.size(); ++v) {
    std::string name = VtsInformationName(project, static_cast<int>(v), "IFO");
    std::optional<std::vector<uint8_t>> bytes =
        ReadInformationRange(name, kVtsAttributesOffset, kVtsAttributesSize, toHost);
    if (!bytes) {
      failedName = name;
      return kVmgVtsInformationUnreadable;
    }
    VtsAttributes block;
    std::memcpy(block.data(), bytes->data(), kVtsAttributesSize);
    attributes.push_back(block);
  }
  std::vector<uint8_t> file = BuildVmgInformation(project, menus, titleSets, attributes);
  std::string folder(FieldText(project.workOutputFolder));
  if (file.empty()) {  // a table outgrew its plan
    failedName = folder + VideoManagerFileName("IFO");
    return kVmgInformationNotCreated;
  }
  if (!WriteInformationPair(file, folder + VideoManagerFileName("IFO"), folder + VideoManagerFileName("BUP"), toHost,
                            failedName))
    return kVmgInformationNotCreated;
  return kVmgInformationWritten;
}

}  // namespace brambling

// The video manager information file VIDEO_TS.IFO and its identical backup
// VIDEO_TS.BUP: where the disc starts (First Play), one title per title set,
// the menu domain's program chains (the next-title chain, one per
// title-menu page, then the crossing chains that carry title-set menu
// buttons into another title set) and every title set's attributes, read
// back from the VTS_nn_0.IFO files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disc/information_files.h"
#include "disc/vts_information.h"
#include "model/project.h"
#include "mux/vob_layout.h"

namespace brambling {

// What the VMG needs of one built title set.
struct VmgTitleSet {
  uint32_t informationSectors = 0;  // S(v) of its VTS_nn_0.IFO
  int chapterCount = 0;             // its programs: n(v), its cells, but at most 99
  uint32_t titleSectors = 0;        // the title sector total
};

inline VmgTitleSet VmgTitleSetOf(const TitleLayout& title, uint32_t informationSectors) {
  return VmgTitleSet{informationSectors, TitleProgramCount(title), title.totalSectors};
}

// Bytes 0x100..0x3FF of a VTS information file: its attributes.
inline constexpr long kVtsAttributesOffset = 0x100;
inline constexpr std::size_t kVtsAttributesSize = 768;
using VtsAttributes = std::array<uint8_t, kVtsAttributesSize>;

// The First Play page: the first title-menu page whose firstPlay has bit 31
// set, as its position among the title-menu pages.
std::optional<int> FirstPlayPagePosition(const Project& project, const MenuLayout& menus);

// The eight tables of the video manager information file.
struct VmgTableSectors : InformationTablePlan<8> {
  enum Table {
    Mat,
    TitleSearch,
    MenuPgciUt,
    ParentalMgmt,
    VtsAttributeTable,
    TextData,
    MenuCellAddresses,
    MenuVobuMap,
  };
};

// Where the video managers of the two outputs differ; the defaults are
// those of the intermediate disc (`brambling build`).
struct VmgRules {
  uint8_t regionMask = 0xFD;  // vmg_category: bit r set = not for region r + 1
  int menuAudioStreams = 1;   // nr_of_vmgm_audio_streams: 0, or 1 AC-3 stereo
  uint8_t titleType = 0x14;   // pb_ty of every title
  MenuChainRules menuChains;  // the title-menu pages' chains (their entry ids stay)
};

// The whole file, S sectors (empty when a table outgrew its plan): one
// attribute block per title set, in order.
std::vector<uint8_t> BuildVmgInformation(const Project& project, const MenuLayout& menus,
                                         const std::vector<VmgTitleSet>& titleSets,
                                         const std::vector<VtsAttributes>& attributes, const VmgRules& rules = {});

inline constexpr int kVmgInformationWritten = 0;
inline constexpr int kVmgVtsInformationUnreadable = 1;
inline constexpr int kVmgInformationNotCreated = 2;

// Reads every VTS_nn_0.IFO of titleSets back (1 with its name in failedName
// when one cannot be opened, positioned or read; nothing is written then),
// then writes VIDEO_TS.IFO and VIDEO_TS.BUP (2 with the name of the one that
// could not be created or written).
int WriteVmgInformation(const Project& project, const MenuLayout& menus, const std::vector<VmgTitleSet>& titleSets,
                        const DosToHost& toHost, std::string& failedName);

}  // namespace brambling

// Sector, cell, VOBU and time-map bookkeeping recorded by the VOB builders
// and read by the information-file writers and the VOBU pointer fix-up.
// Sectors are 2048-byte units from the start of the VOB file (menus) or of
// the title's VOB data (main feature).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/project.h"

namespace brambling {

inline constexpr int kMaxVobus = 32768;
inline constexpr int kMaxCells = 255;
inline constexpr int kMaxTimeMapEntries = 16384;

struct MenuLayout {
  struct Domain {
    int firstPage = 0;  // index of the domain's first page in the page store
    int pageCount = 0;
    uint32_t totalSectors = 0;  // of the domain's menu VOB file
  };
  struct Page {
    uint32_t lastVobuSector = 0;  // where the page's last VOBU starts
    uint32_t endSector = 0;       // just past the page's data
  };
  std::array<Domain, kDomainCount> domains{};
  std::array<Page, kMaxPages> pages{};
  int highestDomain = -1;     // highest DomainIndex whose menu VOB was opened
  int currentPageNumber = 0;  // 1-based page being built, for messages
};

struct TitleLayout {
  struct Cell {
    uint32_t firstSector = 0;
    uint32_t lastVobuSector = 0;  // start of its last VOBU
    uint32_t lastSector = 0;
    int cellFlag = 0;  // 2 for the cell that starts at sector 0, else 0
    int programStart = 1;
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  };
  struct Vobu {
    uint32_t startSector = 0;
    int vobNumber = 1;
    int cellNumber = 0;
  };
  std::vector<Cell> cells;  // cell c = 1..count is cells[c - 1]
  // A(n), the entry past the last cell's first sector: the end marker that
  // the build driver sets to the total sectors of the title's VOB data.
  uint32_t cellEndMarker = 0;
  uint32_t totalSectors = 0;
  std::vector<Vobu> vobus;        // lastVobu = vobus.size() - 1
  std::vector<uint32_t> timeMap;  // bit 31 set on every entry but the first
};

}  // namespace brambling

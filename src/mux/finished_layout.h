// What the finished disc's title multiplexer records for the information
// files: every VOBU and cell of one title set's title VOBs with their real
// presentation times. Sectors count from the first sector of VTS_nn_1.VOB
// across the split files (VTS_nn_1.VOB ... VTS_nn_9.VOB are one run of
// sectors, as the VTS information addresses them).
#pragma once

#include <cstdint>
#include <vector>

#include "film/title_streams.h"
#include "mux/disc_file_names.h"

namespace brambling {

inline constexpr uint32_t kMaxVobFileSectors = 524287;  // 1 GiB less one sector

struct FinishedVobu {
  uint32_t firstSector = 0;  // its NAV pack
  uint32_t lastSector = 0;
  int64_t startPts = 0;  // vobu_s_ptm: the first picture's presentation time
  int64_t endPts = 0;    // vobu_e_ptm: the last picture's presentation time plus its duration
  int cell = 0;          // 0-based index into FinishedTitleLayout::cells
};

struct FinishedCell {
  // cell_playback_t's sectors: first VOBU's NAV pack, last VOBU's NAV pack,
  // the cell's last sector.
  uint32_t firstSector = 0;
  uint32_t lastVobuStartSector = 0;
  uint32_t lastSector = 0;
  int64_t startPts = 0;  // first VOBU's start
  int64_t endPts = 0;    // last VOBU's end; playback time = endPts - startPts
  int vobId = 1;
  int cellId = 0;  // 1-based within the VOB id
};

struct FinishedTitleLayout {
  std::vector<FinishedVobu> vobus;
  std::vector<FinishedCell> cells;          // one per chapter, in order
  std::vector<uint32_t> vobFileSectors;     // sectors of VTS_nn_1.VOB, VTS_nn_2.VOB, ...
  int64_t firstPts = 0;                     // presentation time of the title's first picture
  int64_t durationTicks = 0;                // last VOBU's end minus the first picture's start
  film::TitleStreams streams;               // the attributes the information files declare
};

}  // namespace brambling

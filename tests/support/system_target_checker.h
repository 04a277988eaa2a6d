// An independent replay of written VOBs from their bytes: packs, PES
// headers and the elementary streams inside, against the MPEG-2 system
// target decoder model and the DVD-Video rules: SCR steps within the mux
// rate, every access unit's last byte arrived by its decoding time, buffer
// occupancy within the size the PES headers declare, VOBU start and end
// times against the pictures they hold, NAV pack addresses. It shares no
// code with the multiplexer. The first violation is reported with its
// place: sector, pack and field.
#pragma once

#include <dvdread/ifo_types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brambling::test {

struct CheckedVobu {
  uint32_t sector = 0;  // its NAV pack, counted across the files
  uint32_t sectors = 0;
  int64_t startPts = 0;  // from the pictures it holds
  int64_t endPts = 0;
  int cellId = 0;  // vobu_c_idn
};

struct SystemTargetReport {
  bool ok = true;
  std::string violation;  // "sector S (pack P): field: what"
  uint32_t sector = 0;
  std::string field;
  std::vector<CheckedVobu> vobus;
  int pictures = 0;
  std::vector<int> audioFrames;  // per AC-3 substream 0x80 + n found
  int64_t peakVideoBytes = 0;
  int64_t peakAudioBytes = 0;
  int64_t minArrivalMargin = INT64_MAX;  // 27 MHz, the closest a unit came to its decoding time
};

// The files in order, as one run of sectors (a title's VTS_nn_1.VOB ...).
SystemTargetReport CheckSystemTargetModel(const std::vector<std::string>& vobFiles);
SystemTargetReport CheckSystemTargetModel(const std::vector<uint8_t>& bytes);

// The time map rule: entry i is the sector of the VOBU holding title time
// (i + 1) x unit (a unit of tmu seconds of 90,000 ticks), one entry for
// every such time before the title's end. Entries as
// the IFO holds them (bit 31, the discontinuity flag, ignored). Empty when
// it holds, else the first wrong entry.
std::string CheckTimeMap(const SystemTargetReport& report, int unitSeconds, const std::vector<uint32_t>& entries);
// The same on the first time map of a VTS information file read through libdvdread.
std::string CheckTimeMap(const SystemTargetReport& report, const vts_tmapt_t* tmapt);

}  // namespace brambling::test

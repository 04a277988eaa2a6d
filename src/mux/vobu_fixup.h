// VOBU pointer fix-up: after a title set's main feature is written, every
// NAV pack is read again, its search pointers (next/previous VOBU, 19
// forward and 19 backward time-search pointers of the DSI) are computed from
// the NAV packs' SCRs and the VOBU positions in TitleLayout, and the pack is
// written back in place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/build_host.h"
#include "mux/disc_file_names.h"
#include "mux/vob_layout.h"
#include "platform/host_paths.h"

namespace brambling {

// NavRing: the NAV packs buffered around the VOBU being fixed.
inline constexpr int kNavRingSlots = 960;
inline constexpr int kNavRingReach = kNavRingSlots / 2;  // VOBUs behind and ahead
inline constexpr uint32_t kVobFileSectors = 524287;      // sector base step per VOB file

// Search intervals in 90 kHz ticks, index k = 0..18: 0.5 to 7.5 s in steps
// of 0.5 s, then 10, 30, 60 and 120 s.
// clang-format off
inline constexpr std::array<uint32_t, 19> kSearchIntervals = {
    45000,  90000,  135000, 180000, 225000, 270000, 315000, 360000,  405000,   450000,
    495000, 540000, 585000, 630000, 675000, 900000, 2700000, 5400000, 10800000};
// clang-format on

// Host path of VOB file 1..9 of the title set, or nullopt when it has none.
using VobFilePath = std::function<std::optional<std::string>(int vobFileNumber)>;

// 0, or 1 when a VOB file could not be opened, positioned, read or written
// back; the files are closed either way.
int FixVobuPointers(const VobFilePath& vobFilePath, const TitleLayout& layout, BuildHost& host);

inline int FixVobuPointers(const DriveMap& drives, std::string_view workOutputFolderDos, int titleSetIndex,
                           const TitleLayout& layout, BuildHost& host) {
  VobFilePath path = [&](int vobFileNumber) {
    return drives.ToHost(TitleVobFileName(workOutputFolderDos, titleSetIndex, vobFileNumber));
  };
  return FixVobuPointers(path, layout, host);
}

}  // namespace brambling

// The DVD's unit of storage: every pack of a VOB file and every table of an
// information file takes whole 2048-byte logical sectors.
#pragma once

namespace brambling {

inline constexpr int kSectorSize = 2048;

}  // namespace brambling

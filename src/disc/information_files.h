// The file step shared by the VTS and VMG information writers: an
// information file and its identical backup written whole under DOS names,
// and a range of an earlier information file read back. The DOS name becomes
// a host name in one call to a DosToHost, which the build run makes from its
// drive map.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/sector.h"

namespace brambling {

class DriveMap;

// A DOS path as a host path; nullopt when the path cannot be mapped.
using DosToHost = std::function<std::optional<std::string>(std::string_view dosPath)>;
// Through the drive map of the build run's host context.
DosToHost DosToHostThrough(const DriveMap& drives);

// Creates ifoName, writes bytes, closes it; then the same with bupName.
// false when a file cannot be created or takes fewer bytes than given;
// failedName is then the DOS name of that file. An IFO written before a
// failed BUP stays.
bool WriteInformationPair(const std::vector<uint8_t>& bytes, const std::string& ifoName, const std::string& bupName,
                          const DosToHost& toHost, std::string& failedName);

// count bytes from offset of the file named dosName; nullopt when it cannot
// be opened, positioned or read in full.
std::optional<std::vector<uint8_t>> ReadInformationRange(const std::string& dosName, long offset, std::size_t count,
                                                         const DosToHost& toHost);

// ceil(bytes / 2048): the sectors a table of that many bytes takes.
inline uint32_t SectorsFor(std::size_t bytes) { return static_cast<uint32_t>((bytes + kSectorSize - 1) / kSectorSize); }

// A text field of an information file: the characters without their NUL.
inline void PutText(uint8_t* field, const char* text) { std::memcpy(field, text, std::strlen(text)); }

// Audio attributes of one AC-3 stream, 48 kHz, two channels.
inline constexpr std::array<uint8_t, 8> kAc3StereoAttributes = {0x00, 0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Sizes in sectors of an information file's tables, in file order; each
// starts on a sector boundary, the first at sector 0.
template <int Tables>
struct InformationTablePlan {
  static constexpr int kTables = Tables;
  std::array<uint32_t, Tables> size{};

  // S
  uint32_t Total() const {
    uint32_t total = 0;
    for (uint32_t s : size) total += s;
    return total;
  }
  // 0 for a table of size 0.
  uint32_t StartOf(int table) const {
    if (size[table] == 0) return 0;
    uint32_t start = 0;
    for (int t = 0; t < table; ++t) start += size[t];
    return start;
  }
};

// An information file laid out by its plan: every table is written on its
// own and placed at its planned first sector. A table larger than its plan
// is not placed, and the file then does not fit.
template <class Plan>
class PlannedInformationFile {
 public:
  explicit PlannedInformationFile(const Plan& plan) : plan_(plan), bytes_(std::size_t{plan.Total()} * kSectorSize, 0) {}

  void Place(int table, const std::vector<uint8_t>& written) {
    if (written.size() > std::size_t{plan_.size[table]} * kSectorSize) {
      fits_ = false;
      return;
    }
    std::copy(written.begin(), written.end(), bytes_.begin() + std::size_t{plan_.StartOf(table)} * kSectorSize);
  }
  bool fits() const { return fits_; }
  // The whole file; empty when a table did not fit.
  std::vector<uint8_t> Take() { return fits_ ? std::move(bytes_) : std::vector<uint8_t>{}; }

 private:
  Plan plan_;
  std::vector<uint8_t> bytes_;
  bool fits_ = true;
};

}  // namespace brambling

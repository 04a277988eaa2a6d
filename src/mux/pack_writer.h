// The pack writer: one GOP of video becomes one VOBU of the program stream:
// a NAV pack, 2048-byte video packs and, on an ordinary menu page, the
// page's subpicture packs. It chooses SCR, PTS and DTS, decides where each
// video packet ends, pads every pack to 2048 bytes and fills the NAV data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/trace_sink.h"
#include "encode/mpeg2_tables.h"
#include "model/project.h"
#include "mux/program_stream.h"

namespace brambling {

struct CodedPicture {
  std::size_t start = 0;  // byte offset of its picture start code
  PictureType type = PictureType::I;
};

// One GOP of MPEG-2 video: the bytes and its pictures in coded order.
// Picture starts rise and lie inside the bytes.
struct GopVideo {
  std::span<const uint8_t> bytes;
  std::span<const CodedPicture> pictures;
};

enum class VobuKind {
  StillMenuPage,  // one picture; NAV, video and subpicture packs
  FirstPlayPage,  // fifteen pictures; one auto-action button
  MainFeature,    // fifteen pictures; no buttons
};

// What one call packs.
struct VobuSource {
  VobuKind kind = VobuKind::MainFeature;
  int gopIndex = 0;  // g: 0 for a still page, within the page or the title otherwise
  int page = 0;      // the menu page (still and First Play pages)
  GopVideo video;
  // Still menu page: the page's ready subpicture packs, whole 2048-byte
  // sectors; the writer only replaces their SCRs.
  std::span<const uint8_t> subpicturePacks;
};

// The caller's running values; PackGop advances the sector counter.
struct VobuCounters {
  uint32_t sector = 0;  // S: sectors already written to the current VOB file
  int vobNumber = 0;
  int cellNumber = 0;
  int gopInCell = 0;  // m
};

// The packs of one VOBU (sized for one GOP: 4 MiB). The caller writes them
// out and clears the buffer after each call.
class PackBuffer {
 public:
  PackBuffer() { bytes_.reserve(kCapacity); }
  const uint8_t* data() const { return bytes_.data(); }
  uint8_t* data() { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::size_t sectorCount() const { return bytes_.size() / kSectorSize; }
  void Clear() { bytes_.clear(); }
  // One more zeroed sector at the end.
  uint8_t* AppendSector();
  uint8_t* Sector(std::size_t index) { return bytes_.data() + index * kSectorSize; }

  static constexpr std::size_t kCapacity = 4 * 1024 * 1024;

 private:
  std::vector<uint8_t> bytes_;
};

// Appends one VOBU to out. The project gives the page's buttons, commands
// and First Play time and firstPlaySetting. trace receives the padding
// inconsistency line, which the sizing rules never produce.
void PackGop(const Project& project, const VobuSource& source, VobuCounters& counters, PackBuffer& out,
             TraceSink* trace);

}  // namespace brambling

// Reading one 2048-byte pack of a DVD-Video program stream as a player's
// demultiplexer does: the pack header, an optional system header, then PES
// packets. Only what the preview shows is handed on: MPEG video (stream
// E0) and subpictures (private stream 1, substreams 20..3F). Every length
// is checked against the pack; a malformed packet ends the pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/sector.h"

namespace brambling {

struct PesPayload {
  enum class Kind { Video, Subpicture };
  Kind kind = Kind::Video;
  int substream = 0;  // subpictures: 0..31 (stream 0x20 + n)
  std::optional<int64_t> pts;
  const uint8_t* data = nullptr;  // points into the pack
  std::size_t size = 0;
};

// The video and subpicture payloads of one pack, in order.
std::vector<PesPayload> ReadPack(const uint8_t* pack, std::size_t size = kSectorSize);

// Gathers the packets of one subpicture unit: a packet with a PTS, or the
// first packet after a complete unit, starts a unit, whose first two bytes
// give its size; the unit is complete when that many bytes have arrived.
class SubpictureAssembler {
 public:
  // Adds one payload; true when a unit is complete (then Unit() holds it
  // until the next Add).
  bool Add(const PesPayload& payload);
  const std::vector<uint8_t>& Unit() const { return unit_; }
  std::optional<int64_t> UnitPts() const { return pts_; }
  void Reset();

 private:
  std::vector<uint8_t> unit_;
  std::size_t expected_ = 0;
  bool complete_ = false;
  std::optional<int64_t> pts_;
};

}  // namespace brambling

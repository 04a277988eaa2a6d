// The subpicture encoder: a page's HighlightMask becomes one 2-bit
// subpicture unit (pattern pixel 1 where a button is highlighted, 0
// elsewhere, display area x 0..719, y 2..477) and that unit is cut into
// 2048-byte private-stream-1 packs for the pack writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/frame_buffers.h"
#include "base/sector.h"

namespace brambling {

// Pixel data beyond which no further line is encoded.
inline constexpr std::size_t kSubpicturePixelDataLimit = 64000;
inline constexpr int kSubpictureFirstLine = 2;
inline constexpr int kSubpictureLastLine = 477;
// Presentation time of every menu subpicture (90 kHz ticks).
inline constexpr uint32_t kSubpicturePts = 6006;

struct SubpictureUnit {
  // The whole unit: size, control table offset, pixel data (top field,
  // then bottom field), the one display control sequence.
  std::vector<uint8_t> bytes;
  std::size_t topFieldSize = 0;
  std::size_t pixelDataSize = 0;
};

struct SubpicturePacks {
  std::vector<uint8_t> bytes;  // count x 2048 bytes
  int count = 0;
  const uint8_t* Pack(int i) const { return bytes.data() + static_cast<std::size_t>(i) * kSectorSize; }
};

// Run-length codes one page line (mask row 479 - y) onto the end of `out`,
// starting on a byte boundary and ending padded to one.
void EncodeSubpictureLine(const HighlightMask& mask, int y, std::vector<uint8_t>& out);

// 0 on success, 1 when the pixel data would exceed the 64,000-byte limit.
int BuildSubpictureUnit(const HighlightMask& mask, SubpictureUnit& unit);

// Cuts the unit into packs: the first with a 36-byte head (pack header,
// PES header with PTS and P-STD buffer, substream 0x20, the unit's first
// four bytes), each further one with a 24-byte head; the last completed to
// 2048 bytes with a padding packet, or with zero bytes when fewer than six
// remain. Every SCR is a placeholder the pack writer replaces.
void PackSubpictureUnit(const SubpictureUnit& unit, SubpicturePacks& packs);

// Both steps: 0 on success (packs ready), 1 if the unit is too large (the
// builder's code 204); on failure the packs are left empty.
int EncodeHighlightPattern(const HighlightMask& mask, SubpictureUnit& unit, SubpicturePacks& packs);

}  // namespace brambling

/*
 * Serialises the fixed MPEG-2 program stream structures into raw bytes: pack header, system
 * header, PES packet start, timestamps and padding. The functions keep no state and check no
 * bounds, so the caller must supply enough room at the pointer. Clock values are split around
 * marker bits, and the two readers undo that split.
 */
#include "mux/program_stream.h"

#include <cstring>

#include "base/big_endian.h"

namespace brambling {

// Fills the 14 bytes at the start of a pack. The video pack writer passes SCR 0 here, because the
// real value depends on the VOBU's final pack count.
void WritePackHeader(uint8_t* pack, uint64_t scrBase, int scrExtension) {
  pack[0] = 0x00;
  pack[1] = 0x00;
  pack[2] = 0x01;
  pack[3] = kPackStartCode;
  WriteScr(pack, scrBase, scrExtension);
  // program_mux_rate (22 bits), marker_bit, marker_bit
  const uint32_t muxRate = (kProgramMuxRate << 2) | 0x3;
  pack[10] = static_cast<uint8_t>(muxRate >> 16);
  pack[11] = static_cast<uint8_t>(muxRate >> 8);
  pack[12] = static_cast<uint8_t>(muxRate);
  pack[13] = 0xF8;  // reserved '11111', pack_stuffing_length 0
}

// Touches bytes 4 to 9 only, so it can restamp a finished pack. The base wraps at 33 bits. Base
// 45045 with extension 0 gives 44 00 0D 7F AC 01.
void WriteScr(uint8_t* pack, uint64_t scrBase, int scrExtension) {
  const uint64_t b = scrBase & ((uint64_t{1} << 33) - 1);
  const uint32_t e = static_cast<uint32_t>(scrExtension) & 0x1FF;
  // '01', SCR_base[32..30], marker, SCR_base[29..28]
  pack[4] = static_cast<uint8_t>(0x40 | ((b >> 27) & 0x38) | 0x04 | ((b >> 28) & 0x03));
  pack[5] = static_cast<uint8_t>(b >> 20);                                         // SCR_base[27..20]
  pack[6] = static_cast<uint8_t>(((b >> 12) & 0xF8) | 0x04 | ((b >> 13) & 0x03));  // [19..15], marker, [14..13]
  pack[7] = static_cast<uint8_t>(b >> 5);                                          // SCR_base[12..5]
  pack[8] = static_cast<uint8_t>(((b << 3) & 0xF8) | 0x04 | ((e >> 7) & 0x03));    // [4..0], marker, ext[8..7]
  pack[9] = static_cast<uint8_t>(((e << 1) & 0xFE) | 0x01);                        // ext[6..0], marker
}

// Masks out the marker bits and drops the extension, so only the 90 kHz part comes back.
uint64_t ReadScrBase(const uint8_t* pack) {
  return (uint64_t{pack[4] & 0x38u} << 27) | (uint64_t{pack[4] & 0x03u} << 28) | (uint64_t{pack[5]} << 20) |
         (uint64_t{pack[6] & 0xF8u} << 12) | (uint64_t{pack[6] & 0x03u} << 13) | (uint64_t{pack[7]} << 5) |
         (uint64_t{pack[8]} >> 3);
}

void WriteSystemHeader(uint8_t* p) {
  // clang-format off
  static constexpr uint8_t kHeader[kSystemHeaderSize] = {
      0x00, 0x00, 0x01, kSystemHeaderStartCode,
      0x00, 0x12,        // header_length 18
      0x80, 0xC4, 0xE1,  // marker, rate_bound 25,200, marker
      0x00,              // audio_bound 0, fixed_flag 0, CSPS_flag 0
      0xE1,              // system_audio_lock_flag, system_video_lock_flag, marker, video_bound 1
      0x7F,              // packet_rate_restriction_flag 0, reserved
      0xB9, 0xE0, 0xE8,  // all video streams: P-STD_buffer_bound_scale 1, size_bound 232
      0xB8, 0xC0, 0x20,  // all audio streams: scale 0, size_bound 32
      0xBD, 0xE0, 0x3A,  // private stream 1: scale 1, size_bound 58
      0xBF, 0xE0, 0x02,  // private stream 2: scale 1, size_bound 2
  };
  // clang-format on
  std::memcpy(p, kHeader, sizeof kHeader);
}

// packetLength excludes these six bytes: 2,028 after a 14-byte pack header fills a 2,048-byte
// sector.
void WritePesStart(uint8_t* p, uint8_t streamId, int packetLength) {
  p[0] = 0x00;
  p[1] = 0x00;
  p[2] = 0x01;
  p[3] = streamId;
  PutBe16(p + 4, static_cast<uint32_t>(packetLength));
}

// The prefix takes the top four bits. Prefix 2 with 90000 gives 21 00 05 BF 21.
void WriteTimestamp(uint8_t* p, int prefix, uint64_t ts) {
  p[0] = static_cast<uint8_t>((prefix << 4) | ((ts >> 29) & 0x0E) | 0x01);
  p[1] = static_cast<uint8_t>(ts >> 22);
  p[2] = static_cast<uint8_t>(((ts >> 14) & 0xFE) | 0x01);
  p[3] = static_cast<uint8_t>(ts >> 7);
  p[4] = static_cast<uint8_t>(((ts << 1) & 0xFE) | 0x01);
}

uint64_t ReadTimestamp(const uint8_t* p) {
  return (uint64_t{p[0] & 0x0Eu} << 29) | (uint64_t{p[1]} << 22) | (uint64_t{p[2] & 0xFEu} << 14) |
         (uint64_t{p[3]} << 7) | (uint64_t{p[4]} >> 1);
}

// Occupies length + 6 bytes, so a gap of 1,028 needs length 1,022.
void WritePaddingPacket(uint8_t* p, int length) {
  WritePesStart(p, kPaddingStream, length);
  std::memset(p + 6, 0xFF, static_cast<std::size_t>(length));
}

}  // namespace brambling

// MPEG-2 program stream pieces of a DVD-Video VOB (ISO/IEC 13818-1): the
// pack header, the system header, PES timestamps and the padding packet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/sector.h"

namespace brambling {

inline constexpr int kPackHeaderSize = 14;
inline constexpr int kSystemHeaderSize = 24;

// 90 kHz ticks.
inline constexpr uint32_t kFrameTicks = 3003;     // one frame at 29.97/s
inline constexpr uint32_t kGopTicks = 45045;      // fifteen frames, one VOBU
inline constexpr uint32_t kVobStartTicks = 6006;  // start time of every VOB

inline constexpr uint32_t kProgramMuxRate = 25200;  // 50-byte units: 10.08 Mbit/s

// Stream ids.
inline constexpr uint8_t kPackStartCode = 0xBA;
inline constexpr uint8_t kSystemHeaderStartCode = 0xBB;
inline constexpr uint8_t kPrivateStream1 = 0xBD;
inline constexpr uint8_t kPaddingStream = 0xBE;
inline constexpr uint8_t kPrivateStream2 = 0xBF;
inline constexpr uint8_t kVideoStream = 0xE0;

// Substreams of private stream 1: stream n of each kind is the first + n.
inline constexpr int kFirstSubpictureSubstream = 0x20;
inline constexpr int kLastSubpictureSubstream = 0x3F;
inline constexpr int kFirstAc3Substream = 0x80;
inline constexpr int kLastAc3Substream = 0x87;
inline constexpr int kFirstLpcmSubstream = 0xA0;
inline constexpr int kLastLpcmSubstream = 0xA7;

// Timestamp prefixes of the five-byte form.
inline constexpr int kPtsOnlyPrefix = 0x2;
inline constexpr int kPtsWithDtsPrefix = 0x3;
inline constexpr int kDtsPrefix = 0x1;

// 14 bytes at pack: start code, SCR, program_mux_rate, no stuffing.
void WritePackHeader(uint8_t* pack, uint64_t scrBase, int scrExtension);
// Rewrites only the SCR (bytes 4..9) of a pack header already written.
void WriteScr(uint8_t* pack, uint64_t scrBase, int scrExtension);
// SCR_base of a pack header, all 33 bits.
uint64_t ReadScrBase(const uint8_t* pack);

// 24 bytes: the system header of a NAV pack.
void WriteSystemHeader(uint8_t* p);

// 4 + 2 bytes: start code prefix, stream id and PES_packet_length.
void WritePesStart(uint8_t* p, uint8_t streamId, int packetLength);

// Five bytes: prefix (4 bits), ts[32..30], 1, ts[29..15], 1, ts[14..0], 1.
void WriteTimestamp(uint8_t* p, int prefix, uint64_t ts);
uint64_t ReadTimestamp(const uint8_t* p);

// 6 + length bytes: padding stream header and length bytes of FF.
void WritePaddingPacket(uint8_t* p, int length);

}  // namespace brambling

#include "mux/ac3_elementary_stream.h"

#include <array>

namespace brambling {
namespace {

// Nominal bit rate in kbit/s of frmsizecod / 2 (A/52 table 5.18).
constexpr std::array<int, 19> kBitRates = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                           192, 224, 256, 320, 384, 448, 512, 576, 640};
// Full-bandwidth channels of acmod 0..7.
constexpr std::array<int, 8> kAcmodChannels = {2, 1, 2, 3, 3, 4, 4, 5};

std::string At(std::size_t offset, const char* what) {
  return "AC-3 stream, byte " + std::to_string(offset) + ": " + what;
}

}  // namespace

int Ac3FrameBytes48k(int frmsizecod) {
  if (frmsizecod < 0 || frmsizecod >= 2 * static_cast<int>(kBitRates.size())) return 0;
  // 48 kHz: 1,536 samples = 32 ms; words of 16 bits = kbit/s * 2.
  return kBitRates[frmsizecod / 2] * 4;
}

bool ReadAc3ElementaryStream(const ElementaryBytes& stream, Ac3ElementaryStream& out, std::string& error,
                             const std::function<void(std::size_t offset)>& readUpTo) {
  out = {};
  std::size_t at = 0;
  while (at < stream.size()) {
    if (readUpTo) readUpTo(at);
    uint8_t header[8] = {};
    const std::size_t got = stream.CopyUpTo(at, sizeof header, header);
    if (got < 7) {
      error = At(at, "truncated frame header");
      return false;
    }
    const uint8_t* bytes = header;
    if (bytes[0] != 0x0B || bytes[1] != 0x77) {  // syncword
      error = At(at, "no sync word 0x0B77");
      return false;
    }
    const int fscod = bytes[4] >> 6;         // fscod
    const int frmsizecod = bytes[4] & 0x3F;  // frmsizecod
    if (fscod != 0) {
      error = At(at, "sample rate is not 48 kHz");
      return false;
    }
    const int size = Ac3FrameBytes48k(frmsizecod);
    if (size == 0) {
      error = At(at, "frmsizecod out of range");
      return false;
    }
    if (at + static_cast<std::size_t>(size) > stream.size()) {
      error = At(at, "truncated frame");
      return false;
    }
    if (out.frames.empty()) {
      out.bitRate = kBitRates[frmsizecod / 2] * 1000;
      // bsi: bsid(5) bsmod(3) acmod(3), then optional 2-bit fields, lfeon.
      const int acmod = bytes[6] >> 5;
      int bit = 3;                                  // bits used of byte 6 after acmod
      if ((acmod & 0x1) && acmod != 0x1) bit += 2;  // cmixlev
      if (acmod & 0x4) bit += 2;                    // surmixlev
      if (acmod == 0x2) bit += 2;                   // dsurmod
      const uint32_t word = (uint32_t{bytes[6]} << 8) | bytes[got > 7 ? 7 : 6];
      out.lfe = (word >> (15 - bit)) & 1;  // lfeon
      out.channels = kAcmodChannels[acmod] + (out.lfe ? 1 : 0);
    }
    out.frames.push_back({at, static_cast<std::size_t>(size)});
    at += static_cast<std::size_t>(size);
  }
  if (out.frames.empty()) {
    error = At(0, "no frame");
    return false;
  }
  return true;
}

}  // namespace brambling

namespace brambling {

bool ReadAc3ElementaryStream(std::span<const uint8_t> bytes, Ac3ElementaryStream& out, std::string& error,
                             const std::function<void(std::size_t offset)>& readUpTo) {
  return ReadAc3ElementaryStream(ElementaryBytes(bytes), out, error, readUpTo);
}

}  // namespace brambling

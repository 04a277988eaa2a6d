// AC-3 elementary stream reader (ATSC A/52): frames back to back, each
// opening with the sync word 0x0B77; fscod and frmsizecod give its size.
// At 48 kHz a frame is 1,536 samples, 2,880 ticks of the 90 kHz clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mux/elementary_bytes.h"

namespace brambling {

inline constexpr int64_t kAc3FrameTicks = 2880;
inline constexpr int kAc3SampleRate = 48000;

struct Ac3Frame {
  std::size_t offset = 0;
  std::size_t size = 0;
};

struct Ac3ElementaryStream {
  int bitRate = 0;   // of the first frame, bits per second
  int channels = 0;  // acmod's full-bandwidth channels plus the LFE
  bool lfe = false;
  std::vector<Ac3Frame> frames;
};

// Frame size in bytes for 48 kHz (fscod 0) and frmsizecod 0..37; 0 when
// frmsizecod is out of range.
int Ac3FrameBytes48k(int frmsizecod);

// false with error (the byte offset and what) for a lost sync, a sample
// rate other than 48 kHz, a bad frame size code or a truncated last frame.
// readUpTo, when given, hears each frame's offset as the reading reaches it
// (the bytes before it are not read again).
bool ReadAc3ElementaryStream(std::span<const uint8_t> bytes, Ac3ElementaryStream& out, std::string& error,
                             const std::function<void(std::size_t offset)>& readUpTo = {});
// The same over a stream's bytes in pieces (offsets are stream offsets).
bool ReadAc3ElementaryStream(const ElementaryBytes& bytes, Ac3ElementaryStream& out, std::string& error,
                             const std::function<void(std::size_t offset)>& readUpTo = {});

}  // namespace brambling

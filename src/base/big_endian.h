// Big-endian field writers and readers: every DVD structure is big-endian.
#pragma once

#include <cstdint>

namespace brambling {

inline void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline uint32_t GetBe16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
inline uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Four-byte playback time: hours, minutes, seconds as BCD, then 0xC0 + BCD
// frames (30 frames per second).
inline uint8_t ToBcd(int x) { return static_cast<uint8_t>((x / 10) * 16 + x % 10); }
struct BcdTime {
  uint8_t bytes[4];
};
inline BcdTime MakeBcdTime(int hours, int minutes, int seconds, int frames) {
  return BcdTime{{ToBcd(hours), ToBcd(minutes), ToBcd(seconds), static_cast<uint8_t>(0xC0 + ToBcd(frames))}};
}
// From a count of frames at 30 per second.
inline BcdTime BcdTimeFromFrames(long frames) {
  long seconds = frames / 30;
  return MakeBcdTime(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60), static_cast<int>(frames % 30));
}
// From 90 kHz ticks of the 29.97 Hz film: the clock's hours, minutes and
// seconds (90,000 ticks each), then the whole frames (3,003 ticks) of the
// second begun, 0..29; held at 99:59:59.29. Players read the time so
// (libdvdnav: a second is 90,000 ticks), and the time map counts its
// seconds alike.
inline BcdTime BcdTimeFromClockTicks(int64_t ticks) {
  if (ticks < 0) ticks = 0;
  const int64_t seconds = ticks / 90000;
  if (seconds >= int64_t{100} * 3600) return MakeBcdTime(99, 59, 59, 29);
  return MakeBcdTime(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60), static_cast<int>(ticks % 90000 / 3003));
}
inline void PutBcdTime(uint8_t* p, BcdTime t) {
  for (int i = 0; i < 4; ++i) p[i] = t.bytes[i];
}

}  // namespace brambling

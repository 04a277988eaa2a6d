// The buffer state of the MPEG-2 system target decoder (ISO/IEC 13818-1
// 2.5.2) as the finished disc's multiplexer schedules by it: bytes enter a
// stream's buffer at the mux rate from their pack's SCR, an access unit
// leaves it whole at its decoding time. The model answers "when may this
// pack go?" and "by when must it have arrived?". Times are 27 MHz units.
#pragma once

#include <cstdint>
#include <vector>

namespace brambling {

inline constexpr int64_t kSystemClockHz = 27000000;
inline constexpr int64_t kMuxBytesPerSecond = 25200 * 50;  // program_mux_rate 25,200: 10.08 Mbit/s
// One 2048-byte pack at the mux rate, rounded up: 43,886 (146.3 ticks of 90 kHz).
inline constexpr int64_t kPackTransferTime = (2048 * kSystemClockHz + kMuxBytesPerSecond - 1) / kMuxBytesPerSecond;

inline constexpr int64_t kVideoBufferBytes = 232 * 1024;  // P-STD buffer of DVD video
inline constexpr int64_t kAudioBufferBytes = 4 * 1024;    // as DVD discs declare for AC-3

// One stream's buffer: its access units in the order they leave.
class StreamBuffer {
 public:
  struct Unit {
    int64_t bytes = 0;
    int64_t removalTime = 0;  // decoding time (presentation time without one), non-decreasing
  };
  StreamBuffer(int64_t capacity, std::vector<Unit> units);

  int64_t capacity() const { return capacity_; }
  int64_t sentBytes() const { return sent_; }
  int64_t totalBytes() const { return ends_.empty() ? 0 : ends_.back(); }
  bool done() const { return sent_ >= totalBytes(); }

  // The earliest time at or after notBefore when payload more bytes fit
  // beside what is still held (the whole pack counted from its SCR on).
  int64_t EarliestTime(int64_t payload, int64_t notBefore) const;
  // When the next byte to send must have arrived: the removal time of the
  // unit it belongs to.
  int64_t NextDeadline() const;
  // Index of the unit holding byte position pos.
  int UnitAt(int64_t pos) const;
  // Bytes still held at time: sent minus units removed by then.
  int64_t Occupancy(int64_t time) const;
  void Send(int64_t payload) { sent_ += payload; }

 private:
  int64_t capacity_;
  std::vector<int64_t> ends_;      // byte position just past unit i
  std::vector<int64_t> removals_;  // its removal time
  int64_t sent_ = 0;
};

}  // namespace brambling

// Bit writers of the video encoder. BitWriter ORs bits into a buffer that
// must be zero where it writes (the GOP buffer is cleared before every GOP
// and a rejected picture is cleared before it is coded again); BitCounter is
// its size-only twin.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brambling {

class BitWriter {
 public:
  // Bytes the buffer must have beyond capacityBytes: Put touches the eight
  // bytes from the current byte on.
  static constexpr std::size_t kSlackBytes = 8;

  BitWriter(uint8_t* buffer, std::size_t capacityBytes, uint64_t bitPosition = 0)
      : buffer_(buffer), capacityBits_(static_cast<uint64_t>(capacityBytes) * 8), position_(bitPosition) {}

  // Appends the n low bits of value, most significant first. n <= 32; the
  // stream's writes keep (position mod 8) + n <= 32. A write that would pass
  // the capacity is dropped and marks the writer as exhausted.
  void Put(uint32_t value, int n) {
    if (position_ + n > capacityBits_) {
      exhausted_ = true;
      return;
    }
    uint8_t* p = buffer_ + (position_ >> 3);
    const int shift = 64 - static_cast<int>(position_ & 7) - n;
    const uint64_t bits = (static_cast<uint64_t>(value) & ((uint64_t{1} << n) - 1)) << shift;
    StoreBe64(p, LoadBe64(p) | bits);
    position_ += n;
  }

  // Advances to the next byte boundary; the skipped bits stay 0.
  void Align() { position_ = (position_ + 7) & ~uint64_t{7}; }

  uint64_t position() const { return position_; }
  void SetPosition(uint64_t bitPosition) { position_ = bitPosition; }
  bool exhausted() const { return exhausted_; }
  uint8_t* buffer() const { return buffer_; }

 private:
  static uint64_t LoadBe64(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  }
  static void StoreBe64(uint8_t* p, uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(p, &word, 8);
  }

  uint8_t* buffer_;
  uint64_t capacityBits_;
  uint64_t position_;
  bool exhausted_ = false;
};

class BitCounter {
 public:
  void Put(uint32_t, int n) { position_ += n; }
  void Align() { position_ = (position_ + 7) & ~uint64_t{7}; }
  uint64_t position() const { return position_; }

 private:
  uint64_t position_ = 0;
};

}  // namespace brambling

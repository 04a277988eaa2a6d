// The bit writer of the video encoder. BitWriter ORs bits into a buffer that
// must be zero where it writes (it holds up to 64 bits back and ORs them in
// eight bytes at a time): the GOP buffer is cleared before every GOP and a
// rejected picture is cleared before it is coded again. The rate control
// costs an attempt by coding it, so there is no size-only twin.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brambling {

class BitWriter {
 public:
  // Bytes the buffer must have beyond capacityBytes: bits are stored eight
  // bytes at a time.
  static constexpr std::size_t kSlackBytes = 8;

  BitWriter(uint8_t* buffer, std::size_t capacityBytes, uint64_t bitPosition = 0)
      : buffer_(buffer), capacityBits_(static_cast<uint64_t>(capacityBytes) * 8) {
    SetPosition(bitPosition);
  }
  ~BitWriter() { Flush(); }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

  // Appends the n low bits of value, most significant first. n <= 32; the
  // stream's writes keep (position mod 8) + n <= 32. A write that would pass
  // the capacity is dropped and marks the writer as exhausted.
  void Put(uint32_t value, int n) {
    if (position_ + n > capacityBits_) {
      exhausted_ = true;
      return;
    }
    PutUnchecked(static_cast<uint32_t>(static_cast<uint64_t>(value) & ((uint64_t{1} << n) - 1)), n);
  }

  // Whether n more bits fit: while they do, PutUnchecked may write them.
  bool Fits(uint64_t n) const { return position_ + n <= capacityBits_; }

  // Put for a value < 2^n that is known to fit (Fits).
  void PutUnchecked(uint32_t value, int n) { Append(buffer_, position_, wordByte_, word_, value, n); }

  // The writer's place held apart while a run of writes known to fit
  // (Fits) is made, so that it stays in registers; the writer goes on from
  // where the run ended once this is gone. Put as PutUnchecked.
  class Run {
   public:
    explicit Run(BitWriter& w)
        : w_(w), buffer_(w.buffer_), position_(w.position_), wordByte_(w.wordByte_), word_(w.word_) {}
    ~Run() {
      w_.position_ = position_;
      w_.wordByte_ = wordByte_;
      w_.word_ = word_;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    void Put(uint32_t value, int n) { Append(buffer_, position_, wordByte_, word_, value, n); }

   private:
    BitWriter& w_;
    uint8_t* const buffer_;
    uint64_t position_;
    std::size_t wordByte_;
    uint64_t word_;
  };

  // Advances to the next byte boundary; the skipped bits stay 0.
  void Align() {
    const uint64_t aligned = (position_ + 7) & ~uint64_t{7};
    if ((aligned & ~uint64_t{63}) != (position_ & ~uint64_t{63})) {
      Flush();
      wordByte_ += 8;
      word_ = 0;
    }
    position_ = aligned;
  }

  // ORs the bits held back into the buffer; done by SetPosition and on
  // destruction, and needed before the buffer is read while writing goes on.
  void Flush() {
    if (!word_) return;
    uint8_t* p = buffer_ + wordByte_;
    StoreBe64(p, LoadBe64(p) | word_);
  }

  uint64_t position() const { return position_; }
  // Flushes, then continues at bitPosition (bits already in the buffer
  // there stay).
  void SetPosition(uint64_t bitPosition) {
    Flush();
    position_ = bitPosition;
    wordByte_ = static_cast<std::size_t>(bitPosition / 64) * 8;
    word_ = 0;
  }
  bool exhausted() const { return exhausted_; }
  uint64_t capacityBits() const { return capacityBits_; }
  uint8_t* buffer() const { return buffer_; }

 private:
  // A value < 2^n appended at position; word holds the 64 bits from byte
  // wordByte on that are not yet ORed into the buffer.
  static void Append(uint8_t* buffer, uint64_t& position, std::size_t& wordByte, uint64_t& word, uint32_t value,
                     int n) {
    const uint64_t bits = value;
    const int free = 64 - static_cast<int>(position & 63);
    position += n;
    if (n < free) {
      word |= bits << (free - n);
      return;
    }
    word |= bits >> (n - free);
    uint8_t* p = buffer + wordByte;
    StoreBe64(p, LoadBe64(p) | word);
    wordByte += 8;
    word = n > free ? bits << (64 - (n - free)) : 0;
  }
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
  uint64_t position_ = 0;
  // The 64 bits from byte wordByte_ on that are not yet ORed into the buffer.
  std::size_t wordByte_ = 0;
  uint64_t word_ = 0;
  bool exhausted_ = false;
};

}  // namespace brambling

// The bytes of one elementary stream as the multiplexer reads them: a
// whole mapped file (the film helper's video.m2v, audio_0.ac3), or pieces
// of a mapped film file (a DVD program stream's packet payloads, read where
// they lie), with single bits set over them as they are read (broken_link
// in the GOP headers that open chapters): the file itself never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "film/title_streams.h"

namespace brambling {

// Offset of the first start code prefix 00 00 01 lying wholly in
// data[from, size), or size. The fast form (16 bytes a step) and the plain
// one it is tested against.
std::size_t FindStartCodePrefix(const uint8_t* data, std::size_t from, std::size_t size);
std::size_t FindStartCodePrefixPlain(const uint8_t* data, std::size_t from, std::size_t size);

class ElementaryBytes {
 public:
  ElementaryBytes() = default;
  explicit ElementaryBytes(std::span<const uint8_t> whole);
  // pieces must lie inside file (film::StreamPieces: ascending, from 0).
  ElementaryBytes(std::span<const uint8_t> file, std::shared_ptr<const film::StreamPieces> pieces);

  // The byte at each stream offset reads ORed with its mask; offsets ascending.
  void SetBits(std::vector<std::pair<std::size_t, uint8_t>> masks) { masks_ = std::move(masks); }

  std::size_t size() const { return size_; }
  // Copies count bytes from stream offset at (at + count <= size()).
  void Copy(std::size_t at, std::size_t count, uint8_t* out) const;
  // Copies up to count bytes from at, fewer at the end; returns how many.
  std::size_t CopyUpTo(std::size_t at, std::size_t count, uint8_t* out) const;
  // Stream offset of the next start code prefix 00 00 01 at or after from,
  // or size() (the set bits never make or break one: they are no 0 or 1 bits
  // of a prefix).
  std::size_t NextStartCode(std::size_t from) const;
  // Where stream offset at lies in the file (at < size(); size() maps past the last piece).
  std::size_t FileOffset(std::size_t at) const;

 private:
  // The piece that holds stream offset at (at < size_); readings go
  // forward, so the last one found is tried first.
  std::size_t PieceOf(std::size_t at) const;
  std::size_t PieceEnd(std::size_t p) const { return p + 1 < count_ ? Stream(p + 1) : size_; }
  std::size_t Stream(std::size_t p) const { return static_cast<std::size_t>(pieces_[p].streamOffset); }
  std::size_t File(std::size_t p) const { return static_cast<std::size_t>(pieces_[p].fileOffset); }
  uint8_t ByteAt(std::size_t at) const {
    const std::size_t p = PieceOf(at);
    return file_[File(p) + at - Stream(p)];
  }

  std::span<const uint8_t> file_;
  std::shared_ptr<const film::StreamPieces> held_;
  const film::StreamPiece* pieces_ = nullptr;
  std::size_t count_ = 0;
  std::size_t size_ = 0;
  std::vector<std::pair<std::size_t, uint8_t>> masks_;
  mutable std::size_t last_ = 0;
};

}  // namespace brambling

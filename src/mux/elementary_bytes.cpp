#include "mux/elementary_bytes.h"

#include <algorithm>
#include <cstring>

namespace brambling {

ElementaryBytes::ElementaryBytes(std::span<const uint8_t> whole) : file_(whole), size_(whole.size()) {
  pieces_.push_back({0, 0});
}

ElementaryBytes::ElementaryBytes(std::span<const uint8_t> file, std::shared_ptr<const film::StreamPieces> pieces)
    : file_(file), size_(static_cast<std::size_t>(pieces->size)) {
  pieces_.reserve(pieces->pieces.size());
  for (const film::StreamPiece& p : pieces->pieces)
    pieces_.push_back({static_cast<std::size_t>(p.fileOffset), static_cast<std::size_t>(p.streamOffset)});
  if (pieces_.empty()) pieces_.push_back({0, 0});
}

std::size_t ElementaryBytes::PieceOf(std::size_t at) const {
  if (at >= pieces_[last_].stream && at < PieceEnd(last_)) return last_;
  if (last_ + 1 < pieces_.size() && at >= pieces_[last_ + 1].stream && at < PieceEnd(last_ + 1)) return ++last_;
  const auto after =
      std::upper_bound(pieces_.begin(), pieces_.end(), at, [](std::size_t a, const Piece& p) { return a < p.stream; });
  last_ = static_cast<std::size_t>(after - pieces_.begin()) - 1;
  return last_;
}

void ElementaryBytes::Copy(std::size_t at, std::size_t count, uint8_t* out) const {
  const std::size_t begin = at;
  for (std::size_t left = count; left > 0;) {
    const std::size_t p = PieceOf(at);
    const std::size_t part = std::min(left, PieceEnd(p) - at);
    std::memcpy(out + (at - begin), file_.data() + pieces_[p].file + (at - pieces_[p].stream), part);
    at += part;
    left -= part;
  }
  auto mask = std::lower_bound(masks_.begin(), masks_.end(), std::make_pair(begin, uint8_t{0}));
  for (; mask != masks_.end() && mask->first < begin + count; ++mask) out[mask->first - begin] |= mask->second;
}

std::size_t ElementaryBytes::CopyUpTo(std::size_t at, std::size_t count, uint8_t* out) const {
  const std::size_t n = at < size_ ? std::min(count, size_ - at) : 0;
  if (n > 0) Copy(at, n, out);
  return n;
}

std::size_t ElementaryBytes::NextStartCode(std::size_t from) const {
  // pos: where the prefix's 01 may lie.
  for (std::size_t pos = from + 2; pos < size_;) {
    const std::size_t p = PieceOf(pos);
    const std::size_t end = PieceEnd(p);
    const uint8_t* base = file_.data() + pieces_[p].file - pieces_[p].stream;
    const void* hit = std::memchr(base + pos, 0x01, end - pos);
    if (!hit) {
      pos = end;
      continue;
    }
    const std::size_t one = static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - base);
    const bool prefix = one - 2 >= pieces_[p].stream ? base[one - 1] == 0 && base[one - 2] == 0
                                                     : ByteAt(one - 1) == 0 && ByteAt(one - 2) == 0;
    if (prefix) return one - 2;
    pos = one + 1;
  }
  return size_;
}

std::size_t ElementaryBytes::FileOffset(std::size_t at) const {
  if (at >= size_) return pieces_.back().file + (size_ - pieces_.back().stream);
  const std::size_t p = PieceOf(at);
  return pieces_[p].file + at - pieces_[p].stream;
}

}  // namespace brambling

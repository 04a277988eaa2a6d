#include "mux/elementary_bytes.h"

#include <algorithm>
#include <cstring>

namespace brambling {

namespace {

constexpr film::StreamPiece kWholeFile = {0, 0};

}  // namespace

ElementaryBytes::ElementaryBytes(std::span<const uint8_t> whole)
    : file_(whole), pieces_(&kWholeFile), count_(1), size_(whole.size()) {}

ElementaryBytes::ElementaryBytes(std::span<const uint8_t> file, std::shared_ptr<const film::StreamPieces> pieces)
    : file_(file), held_(std::move(pieces)), size_(static_cast<std::size_t>(held_->size)) {
  pieces_ = held_->pieces.empty() ? &kWholeFile : held_->pieces.data();
  count_ = held_->pieces.empty() ? 1 : held_->pieces.size();
}

std::size_t ElementaryBytes::PieceOf(std::size_t at) const {
  if (at >= Stream(last_) && at < PieceEnd(last_)) return last_;
  if (last_ + 1 < count_ && at >= Stream(last_ + 1) && at < PieceEnd(last_ + 1)) return ++last_;
  const film::StreamPiece* after =
      std::upper_bound(pieces_, pieces_ + count_, static_cast<int64_t>(at),
                       [](int64_t a, const film::StreamPiece& p) { return a < p.streamOffset; });
  last_ = static_cast<std::size_t>(after - pieces_) - 1;
  return last_;
}

void ElementaryBytes::Copy(std::size_t at, std::size_t count, uint8_t* out) const {
  const std::size_t begin = at;
  for (std::size_t left = count; left > 0;) {
    const std::size_t p = PieceOf(at);
    const std::size_t part = std::min(left, PieceEnd(p) - at);
    std::memcpy(out + (at - begin), file_.data() + File(p) + (at - Stream(p)), part);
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
    const std::size_t begin = Stream(p), end = PieceEnd(p);
    const uint8_t* piece = file_.data() + File(p);  // the byte at stream offset begin
    const void* hit = std::memchr(piece + (pos - begin), 0x01, end - pos);
    if (!hit) {
      pos = end;
      continue;
    }
    const std::size_t one = begin + static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - piece);
    const bool prefix = one - 2 >= begin ? piece[one - 1 - begin] == 0 && piece[one - 2 - begin] == 0
                                         : ByteAt(one - 1) == 0 && ByteAt(one - 2) == 0;
    if (prefix) return one - 2;
    pos = one + 1;
  }
  return size_;
}

std::size_t ElementaryBytes::FileOffset(std::size_t at) const {
  if (at >= size_) return File(count_ - 1) + (size_ - Stream(count_ - 1));
  const std::size_t p = PieceOf(at);
  return File(p) + at - Stream(p);
}

}  // namespace brambling

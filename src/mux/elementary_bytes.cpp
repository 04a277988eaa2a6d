#include "mux/elementary_bytes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brambling {

std::size_t FindStartCodePrefixPlain(const uint8_t* data, std::size_t from, std::size_t size) {
  for (std::size_t i = from; i + 3 <= size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
  return size;
}

std::size_t FindStartCodePrefix(const uint8_t* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__SSE2__)
  // Two zero bytes in a row are rare in coded pictures (a start code
  // prefix may not be emulated): find the pairs 16 positions at a time.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 18 <= size; i += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    unsigned pairs = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, zero), _mm_cmpeq_epi8(second, zero))));
    for (; pairs != 0; pairs &= pairs - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(pairs));
      if (data[at + 2] == 1) return at;
    }
  }
#endif
  return FindStartCodePrefixPlain(data, i, size);
}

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
  for (std::size_t pos = from; pos < size_;) {
    const std::size_t p = PieceOf(pos);
    const std::size_t begin = Stream(p), end = PieceEnd(p);
    const uint8_t* piece = file_.data() + File(p);  // the byte at stream offset begin
    const std::size_t inside = FindStartCodePrefix(piece, pos - begin, end - begin);
    if (inside < end - begin) return begin + inside;
    // The prefixes that run on into the next piece.
    for (std::size_t q = std::max(pos, end >= 2 ? end - 2 : 0); q < end && q + 2 < size_; ++q)
      if (ByteAt(q) == 0 && ByteAt(q + 1) == 0 && ByteAt(q + 2) == 1) return q;
    pos = end;
  }
  return size_;
}

std::size_t ElementaryBytes::FileOffset(std::size_t at) const {
  if (at >= size_) return File(count_ - 1) + (size_ - Stream(count_ - 1));
  const std::size_t p = PieceOf(at);
  return File(p) + at - Stream(p);
}

}  // namespace brambling

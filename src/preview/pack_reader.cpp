#include "preview/pack_reader.h"

#include "base/big_endian.h"
#include "mux/program_stream.h"

namespace brambling {

namespace {

bool StartCodeAt(const uint8_t* p, std::size_t left) { return left >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1; }

// The 33-bit time stamp of a PES header's five PTS bytes.
int64_t ReadTimeStamp(const uint8_t* p) {
  return (static_cast<int64_t>(p[0] & 0x0E) << 29) | (static_cast<int64_t>(p[1]) << 22) |
         (static_cast<int64_t>(p[2] & 0xFE) << 14) | (static_cast<int64_t>(p[3]) << 7) | (p[4] >> 1);
}

}  // namespace

std::vector<PesPayload> ReadPack(const uint8_t* pack, std::size_t size) {
  std::vector<PesPayload> payloads;
  std::size_t at = 0;
  if (!StartCodeAt(pack, size) || pack[3] != kPackStartCode || size < 14) return payloads;
  if ((pack[4] & 0xC0) == 0x40) {
    at = 14 + (pack[13] & 0x07);  // MPEG-2 pack header and its stuffing
  } else {
    at = 12;  // MPEG-1 pack header
  }
  while (at + 6 <= size && StartCodeAt(pack + at, size - at)) {
    const uint8_t streamId = pack[at + 3];
    const std::size_t length = GetBe16(pack + at + 4);
    const std::size_t body = at + 6;
    if (body + length > size) break;
    const std::size_t next = body + length;
    if (streamId == kSystemHeaderStartCode) {
      at = next;
      continue;
    }
    const bool video = (streamId & 0xF0) == kVideoStream;
    if ((video || streamId == kPrivateStream1) && length >= 3 && (pack[body] & 0xC0) == 0x80) {
      const std::size_t headerLength = pack[body + 2];
      std::size_t data = body + 3 + headerLength;
      if (data <= next) {
        PesPayload payload;
        if ((pack[body + 1] & 0x80) && headerLength >= 5) payload.pts = ReadTimeStamp(pack + body + 3);
        if (video) {
          payload.kind = PesPayload::Kind::Video;
        } else if (data < next && pack[data] >= kFirstSubpictureSubstream && pack[data] <= kLastSubpictureSubstream) {
          payload.kind = PesPayload::Kind::Subpicture;
          payload.substream = pack[data] - kFirstSubpictureSubstream;
          ++data;
        } else {
          at = next;
          continue;
        }
        payload.data = pack + data;
        payload.size = next - data;
        payloads.push_back(payload);
      }
    }
    at = next;
  }
  return payloads;
}

bool SubpictureAssembler::Add(const PesPayload& payload) {
  if (complete_) Reset();
  if (payload.pts || expected_ == 0) {
    Reset();
    pts_ = payload.pts;
    expected_ = 1;  // the size is read once two bytes are here
  }
  unit_.insert(unit_.end(), payload.data, payload.data + payload.size);
  if (unit_.size() >= 2 && expected_ == 1) {
    expected_ = GetBe16(unit_.data());
    if (expected_ < 4) {
      Reset();
      return false;
    }
  }
  if (expected_ > 1 && unit_.size() >= expected_) {
    unit_.resize(expected_);
    complete_ = true;
    return true;
  }
  return false;
}

void SubpictureAssembler::Reset() {
  unit_.clear();
  expected_ = 0;
  complete_ = false;
  pts_.reset();
}

}  // namespace brambling

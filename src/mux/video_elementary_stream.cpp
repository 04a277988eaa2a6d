#include "mux/video_elementary_stream.h"

#include <algorithm>
#include <cstring>

#include "base/mpeg2_video_codes.h"

namespace brambling {
namespace {

constexpr int kMaxGopFields = 36;

std::string At(std::size_t offset, const char* what) {
  return "video stream, byte " + std::to_string(offset) + ": " + what;
}

class Reader {
 public:
  Reader(const ElementaryBytes& bytes, VideoElementaryStream& out, const std::function<void(std::size_t)>& readUpTo,
         const StartCodeListener& listener)
      : b_(bytes), out_(out), readUpTo_(readUpTo), listener_(listener) {}

  bool Run(std::string& error) {
    out_ = {};
    std::size_t at = b_.NextStartCode(0);
    uint8_t first[4] = {};
    if (at != 0 || b_.CopyUpTo(0, 4, first) < 4 || first[3] != kSequenceHeaderCode) {
      error = At(0, "no sequence header at the start");
      return false;
    }
    while (at < b_.size()) {
      if (at + 4 > b_.size()) break;
      if (readUpTo_) readUpTo_(at);
      avail_ = b_.CopyUpTo(at, sizeof raw_, raw_) - 4;
      const uint8_t code = raw_[3];
      const std::size_t body = at + 4;
      if (listener_) listener_(at, code, h_, avail_);
      if (!Header(code, at, body, error)) return false;
      if (code == kSequenceEndCode) {
        out_.sequenceEndOffset = at;
        sawEnd_ = true;
        break;
      }
      at = b_.NextStartCode(body);
    }
    if (out_.units.empty()) {
      error = At(b_.size(), "no picture");
      return false;
    }
    if (!sawEnd_) out_.sequenceEndOffset = b_.size();
    const std::size_t end = sawEnd_ ? out_.sequenceEndOffset + 4 : b_.size();
    out_.units.back().size = end - out_.units.back().offset;
    return CloseGop(error) && Times(error);
  }

 private:
  bool Need(std::size_t, std::size_t count, std::size_t at, std::string& error) {
    if (count <= avail_) return true;
    error = At(at, "truncated header");
    return false;
  }

  bool Header(uint8_t code, std::size_t at, std::size_t body, std::string& error) {
    switch (code) {
      case kSequenceHeaderCode: {
        if (!Need(body, 8, at, error)) return false;
        VideoSequenceInfo& s = out_.sequence;
        const VideoSequenceInfo before = s;
        s.width = (h_[0] << 4) | (h_[1] >> 4);     // horizontal_size_value
        s.height = ((h_[1] & 0x0F) << 8) | h_[2];  // vertical_size_value
        s.aspectRatioCode = h_[3] >> 4;            // aspect_ratio_information
        s.frameRateCode = h_[3] & 0x0F;            // frame_rate_code
        if (before.width > 0 &&
            (s.width != before.width || s.height != before.height || s.aspectRatioCode != before.aspectRatioCode ||
             s.frameRateCode != before.frameRateCode)) {
          error = At(at, "a sequence header changes the picture size, aspect or rate");
          return false;
        }
        const int64_t rate = (int64_t{h_[4]} << 10) | (h_[5] << 2) | (h_[6] >> 6);
        s.bitRate = rate * 400;                                           // bit_rate_value
        s.vbvBufferSize = (((h_[6] & 0x1F) << 5) | (h_[7] >> 3)) * 2048;  // vbv_buffer_size_value
        MarkUnitStart(at);
        pendingSequence_ = true;
        return true;
      }
      case kExtensionStartCode: {
        if (!Need(body, 1, at, error)) return false;
        const int id = h_[0] >> 4;  // extension_start_code_identifier
        if (id == kSequenceExtensionId) {
          if (!Need(body, 2, at, error)) return false;
          out_.sequence.progressiveSequence = (h_[1] & 0x08) != 0;  // progressive_sequence
        } else if (id == kPictureCodingExtensionId) {
          if (!Need(body, 5, at, error)) return false;
          if (out_.units.empty() || codingExtensionSeen_) {
            error = At(at, "picture coding extension without its picture");
            return false;
          }
          codingExtensionSeen_ = true;
          const int structure = h_[2] & 0x03;       // picture_structure
          const bool topFieldFirst = h_[3] & 0x80;  // top_field_first
          const bool repeatFirst = h_[3] & 0x02;    // repeat_first_field
          if (structure != kFramePicture) {
            error = At(at, "field pictures are not multiplexed (frame pictures only)");
            return false;
          }
          VideoAccessUnit& unit = out_.units.back();
          if (out_.sequence.progressiveSequence)
            unit.fields = repeatFirst ? (topFieldFirst ? 6 : 4) : 2;
          else
            unit.fields = repeatFirst ? 3 : 2;
        }
        return true;
      }
      case kGroupStartCode: {
        if (!Need(body, 4, at, error)) return false;
        if (!sawSequence()) {
          error = At(at, "GOP before a sequence header");
          return false;
        }
        if (!CloseGop(error)) return false;
        MarkUnitStart(at);
        pendingGop_ = true;
        pendingClosed_ = (h_[3] & kClosedGopBit) != 0;
        pendingBroken_ = (h_[3] & 0x20) != 0;  // broken_link
        return true;
      }
      case kPictureStartCode: {
        if (!Need(body, 2, at, error)) return false;
        if (gopFirst_ < 0 && !pendingGop_) {
          error = At(at, "picture before any GOP header");
          return false;
        }
        VideoAccessUnit unit;
        unit.offset = unitStart_ != kNone ? unitStart_ : at;
        unit.pictureOffset = at;
        unit.temporalReference = (h_[0] << 2) | (h_[1] >> 6);  // temporal_reference
        const int codingType = (h_[1] >> 3) & 0x07;            // picture_coding_type
        if (codingType < 1 || codingType > 3) {
          error = At(at, "picture_coding_type is not I, P or B");
          return false;
        }
        unit.type = "IPB"[codingType - 1];
        unit.gopStart = pendingGop_;
        unit.closedGop = pendingGop_ && pendingClosed_;
        unit.brokenLink = pendingGop_ && pendingBroken_;
        unit.sequenceHeader = pendingSequence_;
        if (!out_.units.empty()) {
          if (!codingExtensionSeen_) {
            error = At(at, "picture without a picture coding extension (not MPEG-2)");
            return false;
          }
          out_.units.back().size = unit.offset - out_.units.back().offset;
        }
        if (unit.gopStart) gopFirst_ = static_cast<int>(out_.units.size());
        out_.units.push_back(unit);
        codingExtensionSeen_ = false;
        pendingGop_ = pendingSequence_ = false;
        unitStart_ = kNone;
        return true;
      }
      default:
        if (code <= kLastSliceStartCode && out_.units.empty()) {
          error = At(at, "slice before any picture");
          return false;
        }
        return true;
    }
  }

  bool sawSequence() const { return out_.sequence.width > 0 || !out_.units.empty(); }

  void MarkUnitStart(std::size_t at) {
    if (unitStart_ == kNone) unitStart_ = at;
  }

  // Display order of the GOP that ends here: temporal references number its
  // pictures 0..n-1; presentation fields follow from the pictures' fields.
  bool CloseGop(std::string& error) {
    if (gopFirst_ < 0) return true;
    const int first = gopFirst_;
    const int count = static_cast<int>(out_.units.size()) - first;
    std::vector<int> byReference(static_cast<std::size_t>(count), -1);
    for (int i = first; i < first + count; ++i) {
      const int t = out_.units[i].temporalReference;
      if (t >= count || byReference[t] >= 0) {
        error = At(out_.units[i].offset, "temporal_reference out of its GOP");
        return false;
      }
      byReference[t] = i;
    }
    int64_t gopFields = 0;
    for (int t = 0; t < count; ++t) {
      VideoAccessUnit& unit = out_.units[byReference[t]];
      unit.presentationField = out_.displayedFields + gopFields;
      gopFields += unit.fields;
    }
    if (gopFields > kMaxGopFields) {
      error = At(out_.units[first].offset, "GOP of more than 36 fields");
      return false;
    }
    out_.displayedFields += gopFields;
    gopFirst_ = -1;
    return true;
  }

  // A picture is decoded when the picture displayed just before the one at
  // its decode position leaves the display (one reordering delay): a B
  // picture is then decoded as it is shown, a reference picture as the
  // reference before it is shown.
  bool Times(std::string&) {
    std::vector<int64_t> shown;
    shown.reserve(out_.units.size());
    for (const VideoAccessUnit& unit : out_.units) shown.push_back(unit.presentationField);
    std::sort(shown.begin(), shown.end());
    for (std::size_t i = 0; i < out_.units.size(); ++i)
      out_.units[i].decodingField = i == 0 ? shown[0] - 2 : shown[i - 1];
    return true;
  }

  static constexpr std::size_t kNone = ~std::size_t{0};
  const ElementaryBytes& b_;
  uint8_t raw_[12] = {};  // the start code being read and the header bytes after it
  const uint8_t* h_ = raw_ + 4;
  std::size_t avail_ = 0;  // of the header bytes, those the stream holds
  VideoElementaryStream& out_;
  const std::function<void(std::size_t)>& readUpTo_;
  const StartCodeListener& listener_;
  std::size_t unitStart_ = kNone;
  int gopFirst_ = -1;
  bool pendingGop_ = false;
  bool pendingClosed_ = false;
  bool pendingBroken_ = false;
  bool pendingSequence_ = false;
  bool codingExtensionSeen_ = false;
  bool sawEnd_ = false;
};

}  // namespace

bool ReadVideoElementaryStream(const ElementaryBytes& bytes, VideoElementaryStream& out, std::string& error,
                               const std::function<void(std::size_t offset)>& readUpTo,
                               const StartCodeListener& listener) {
  Reader reader(bytes, out, readUpTo, listener);
  return reader.Run(error);
}

bool ReadVideoElementaryStream(std::span<const uint8_t> bytes, VideoElementaryStream& out, std::string& error,
                               const std::function<void(std::size_t offset)>& readUpTo) {
  return ReadVideoElementaryStream(ElementaryBytes(bytes), out, error, readUpTo);
}

}  // namespace brambling

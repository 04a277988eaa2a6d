// MPEG-2 video elementary stream reader (ISO/IEC 13818-2): start codes,
// sequence header and extension, GOP header, picture header and picture
// coding extension. One access unit per picture, in decode order, with its
// presentation and decoding times counted in fields so that repeated
// fields stay exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mux/elementary_bytes.h"

namespace brambling {

struct VideoAccessUnit {
  std::size_t offset = 0;  // first byte: the sequence or GOP header before the picture, else its picture start code
  std::size_t size = 0;    // up to the next access unit (the sequence end code belongs to the last)
  std::size_t pictureOffset = 0;  // its picture start code
  char type = 'I';                // picture_coding_type: 'I', 'P' or 'B'
  int temporalReference = 0;
  int fields = 2;           // displayed fields: 2, or 3 with repeat_first_field
  bool gopStart = false;    // a GOP header precedes the picture
  bool closedGop = false;   // closed_gop of that GOP header
  bool brokenLink = false;  // broken_link of that GOP header: its leading B pictures are not shown
  bool sequenceHeader = false;
  // In half-frame units (fields) from the first displayed picture: exact
  // for any mix of repeated fields. Ticks = fields * 3003 / 2.
  int64_t presentationField = 0;
  int64_t decodingField = 0;
  // A player may start here: the GOP is closed, or its leading B pictures
  // (predicted from the GOP before) are marked to be dropped.
  bool opensGopIndependently() const { return gopStart && (closedGop || brokenLink); }
};

struct VideoSequenceInfo {
  int width = 0;
  int height = 0;
  int aspectRatioCode = 0;  // aspect_ratio_information: 2 = 4:3, 3 = 16:9
  int frameRateCode = 0;    // 4 = 30000/1001
  int64_t bitRate = 0;      // bit_rate in bits per second (from 400-bit units)
  int vbvBufferSize = 0;    // bytes
  bool progressiveSequence = false;
};

struct VideoElementaryStream {
  VideoSequenceInfo sequence;
  std::vector<VideoAccessUnit> units;  // decode order
  int64_t displayedFields = 0;         // all pictures' fields
  std::size_t sequenceEndOffset = 0;   // of the sequence end code, or the stream's size when there is none
};

// Presentation ticks of a field count (90 kHz, one field 1,501.5 ticks,
// rounded down).
inline int64_t FieldTicks(int64_t fields) { return fields * 3003 / 2; }

// Reads the whole stream. false with error (what and the byte offset) for a
// stream that does not start with a sequence header, a sequence header
// that changes the picture size, aspect or rate, a picture before any GOP, a temporal reference out of its GOP, a GOP
// of more than 36 fields, or a truncated header. readUpTo, when given,
// hears the offset of each start code as the reading reaches it (the bytes
// before it are not read again), so a mapped stream can be let go behind
// the reading.
bool ReadVideoElementaryStream(std::span<const uint8_t> bytes, VideoElementaryStream& out, std::string& error,
                               const std::function<void(std::size_t offset)>& readUpTo = {});
// Hears every start code as it is read: its offset, the byte after 00 00 01
// and the bytes after that (left of them, at most 8).
using StartCodeListener = std::function<void(std::size_t at, uint8_t code, const uint8_t* body, std::size_t left)>;

// The same over a stream's bytes in pieces (offsets are stream offsets).
bool ReadVideoElementaryStream(const ElementaryBytes& bytes, VideoElementaryStream& out, std::string& error,
                               const std::function<void(std::size_t offset)>& readUpTo = {},
                               const StartCodeListener& listener = {});

}  // namespace brambling

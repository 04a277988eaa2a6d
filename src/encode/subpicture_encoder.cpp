#include "encode/subpicture_encoder.h"

#include <algorithm>

#include "base/big_endian.h"

namespace brambling {

namespace {

// Nibble-wise writer of the run-length codes.
class NibbleWriter {
 public:
  explicit NibbleWriter(std::vector<uint8_t>& out) : out_(out) {}

  // The low `nibbles` x 4 bits of value, most significant first.
  void Put(uint32_t value, int nibbles) {
    for (int i = nibbles - 1; i >= 0; --i) PutNibble((value >> (4 * i)) & 0xF);
  }
  // Pads the last byte's low nibble with 0.
  void Align() { half_ = false; }
  bool aligned() const { return !half_; }

 private:
  void PutNibble(uint32_t nibble) {
    if (half_) {
      out_.back() |= static_cast<uint8_t>(nibble);
      half_ = false;
    } else {
      out_.push_back(static_cast<uint8_t>(nibble << 4));
      half_ = true;
    }
  }
  std::vector<uint8_t>& out_;
  bool half_ = false;
};

// One run of n pixels (1..255) of value v: (n << 2 | v) in 4, 8, 12 or 16 bits.
void PutRun(NibbleWriter& w, int n, int v) {
  const uint32_t code = (static_cast<uint32_t>(n) << 2) | static_cast<uint32_t>(v);
  if (n < 4)
    w.Put(code, 1);
  else if (n < 16)
    w.Put(code, 2);
  else if (n < 64)
    w.Put(code, 3);
  else
    w.Put(code, 4);
}

// The 16-bit code that fills the rest of the line with v.
void PutRestOfLine(NibbleWriter& w, int v) { w.Put(static_cast<uint32_t>(v), 4); }

constexpr uint8_t kPackHeader[14] = {
    0x00, 0x00, 0x01, 0xBA,              // pack_start_code
    0x44, 0x00, 0x04, 0x00, 0x04, 0x01,  // SCR placeholder (0), replaced by the pack writer
    0x01, 0x89, 0xC3,                    // program_mux_rate 25,200, marker bits
    0xF8,                                // reserved, pack_stuffing_length 0
};
constexpr uint8_t kSubstreamId = 0x20;  // subpicture stream 0
constexpr std::size_t kFirstHeadSize = 36;
constexpr std::size_t kFurtherHeadSize = 24;
constexpr std::size_t kFirstPayload = kSectorSize - kFirstHeadSize;
constexpr std::size_t kFurtherPayload = kSectorSize - kFurtherHeadSize;

}  // namespace

void EncodeSubpictureLine(const HighlightMask& mask, int y, std::vector<uint8_t>& out) {
  const uint8_t* row = mask.data.data() + static_cast<std::size_t>(kFrameHeight - 1 - y) * kFrameWidth;
  NibbleWriter w(out);
  int lx = kFrameWidth;
  while (lx > 0 && !(row[lx - 1] & 1)) --lx;
  if (lx == 0) {
    PutRestOfLine(w, 0);
    return;
  }
  int x = 0;
  while (x < lx) {
    const int v = row[x] & 1;
    int n = 0;
    while (x < lx && (row[x] & 1) == v) {
      ++n;
      ++x;
      if (n == 256) {
        PutRun(w, 255, v);
        n = 1;
      }
    }
    PutRun(w, n, v);
  }
  w.Align();
  if (lx < kFrameWidth) PutRestOfLine(w, 0);
}

int BuildSubpictureUnit(const HighlightMask& mask, SubpictureUnit& unit) {
  std::vector<uint8_t>& b = unit.bytes;
  b.assign(4, 0);
  unit.topFieldSize = 0;
  unit.pixelDataSize = 0;
  for (int field = 0; field < 2; ++field) {
    for (int y = kSubpictureFirstLine + field; y <= kSubpictureLastLine; y += 2) {
      if (b.size() - 4 > kSubpicturePixelDataLimit) {
        b.clear();
        return 1;
      }
      EncodeSubpictureLine(mask, y, b);
    }
    if (field == 0) unit.topFieldSize = b.size() - 4;
  }
  const std::size_t d = b.size() - 4;
  unit.pixelDataSize = d;
  const uint16_t controlTable = static_cast<uint16_t>(d + 4);
  const uint16_t bottomField = static_cast<uint16_t>(4 + unit.topFieldSize);
  // clang-format off
  const uint8_t sequence[24] = {
      0x00, 0x00,                                        // SP_DCSQ_STM: start time 0
      uint8_t(controlTable >> 8), uint8_t(controlTable),  // SP_NXT_DCSQ_SA: itself
      0x03, 0x32, 0x10,                                  // SET_COLOR: e2 3, e1 2, pattern 1, back 0
      0x04, 0xFF, 0x00,                                  // SET_CONTR: e2, e1 15; pattern, back 0
      0x05, 0x00, 0x02, 0xCF, 0x00, 0x21, 0xDD,          // SET_DAREA: x 0..719, y 2..477
      0x06, 0x00, 0x04,                                  // SET_DSPXA: top field at 4,
      uint8_t(bottomField >> 8), uint8_t(bottomField),    //   bottom field after it
      0x00,                                              // FSTA_DSP: forced start of display
      0xFF,                                              // CMD_END
  };
  // clang-format on
  b.insert(b.end(), sequence, sequence + sizeof sequence);
  PutBe16(b.data(), static_cast<uint16_t>(d + 28));  // SPDSZ: unit size
  PutBe16(b.data() + 2, controlTable);               // SP_DCSQTA: control table offset
  return 0;
}

void PackSubpictureUnit(const SubpictureUnit& unit, SubpicturePacks& packs) {
  const std::size_t payload = unit.bytes.size() > 4 ? unit.bytes.size() - 4 : 0;
  const int count = payload <= kFirstPayload
                        ? 1
                        : 1 + static_cast<int>((payload - kFirstPayload + kFurtherPayload - 1) / kFurtherPayload);
  packs.count = count;
  packs.bytes.assign(static_cast<std::size_t>(count) * kSectorSize, 0);

  std::size_t read = 4;
  for (int i = 0; i < count; ++i) {
    uint8_t* p = packs.bytes.data() + static_cast<std::size_t>(i) * kSectorSize;
    std::copy(kPackHeader, kPackHeader + sizeof kPackHeader, p);
    uint8_t* q = p + sizeof kPackHeader;
    const std::size_t room = i == 0 ? kFirstPayload : kFurtherPayload;
    const std::size_t copied = std::min(room, unit.bytes.size() - read);
    q[0] = 0x00, q[1] = 0x00, q[2] = 0x01, q[3] = 0xBD;  // packet_start_code, private_stream_1
    if (i == 0) {
      PutBe16(q + 4, static_cast<uint16_t>(copied + 16));                   // PES_packet_length
      q[6] = 0x81;                                                          // '10', original_or_copy 1
      q[7] = 0x81;                                                          // PTS_DTS_flags '10', PES_extension_flag 1
      q[8] = 0x08;                                                          // PES_header_data_length
      q[9] = static_cast<uint8_t>(0x21 | ((kSubpicturePts >> 29) & 0x0E));  // '0010', PTS[32..30], marker
      PutBe16(q + 10, static_cast<uint16_t>(((kSubpicturePts >> 14) & 0xFFFE) | 1));  // PTS[29..15], marker
      PutBe16(q + 12, static_cast<uint16_t>(((kSubpicturePts << 1) & 0xFFFE) | 1));   // PTS[14..0], marker
      q[14] = 0x1E;                                                                   // P-STD_buffer_flag 1, reserved
      q[15] = 0x60;  // '01', P-STD_buffer_scale 1, P-STD_buffer_size 58
      q[16] = 0x3A;
      q[17] = kSubstreamId;
      std::copy(unit.bytes.begin(), unit.bytes.begin() + 4, q + 18);  // SPDSZ, SP_DCSQTA
      q += 22;
    } else {
      PutBe16(q + 4, static_cast<uint16_t>(copied + 4));  // PES_packet_length
      q[6] = 0x81;                                        // '10', original_or_copy 1
      q[7] = 0x00;                                        // no PTS, no extension
      q[8] = 0x00;                                        // PES_header_data_length
      q[9] = kSubstreamId;
      q += 10;
    }
    std::copy(unit.bytes.begin() + static_cast<std::ptrdiff_t>(read),
              unit.bytes.begin() + static_cast<std::ptrdiff_t>(read + copied), q);
    read += copied;
    q += copied;
    const std::size_t remaining = kSectorSize - static_cast<std::size_t>(q - p);
    if (remaining >= 6) {
      q[0] = 0x00, q[1] = 0x00, q[2] = 0x01, q[3] = 0xBE;    // padding_stream
      PutBe16(q + 4, static_cast<uint16_t>(remaining - 6));  // PES_packet_length
      std::fill(q + 6, q + remaining, uint8_t{0xFF});
    }
  }
}

int EncodeHighlightPattern(const HighlightMask& mask, SubpictureUnit& unit, SubpicturePacks& packs) {
  packs.bytes.clear();
  packs.count = 0;
  if (BuildSubpictureUnit(mask, unit) != 0) return 1;
  PackSubpictureUnit(unit, packs);
  return 0;
}

}  // namespace brambling

/*
 * Walks an MPEG-2 video stream start code by start code, throws NotRemultiplexable at the first
 * thing it does not accept, and builds the list of GOPs on the way. Packet hands each start code
 * to StartCode, which reads the headers and keeps the running state: the picture and field counts,
 * and whether a picture still waits for its coding extension. A GOP's length is known once the
 * next GOP header arrives or Finish is called, so Finish has to come after the last packet.
 * ChapterGops works on such a list and places chapter marks by field time.
 */
#include "film/dvd_video_check.h"

#include <algorithm>

#include "base/mpeg2_video_codes.h"

namespace brambling::film {

namespace {

constexpr int kFrameWidth = 720;
constexpr int kFrameHeight = 480;
constexpr int kMainProfileAtMainLevel = 0x48;
constexpr int kChroma420 = 1;
constexpr int kFrameRate2997 = 4;
constexpr int kAspect4x3 = 2;
constexpr int kAspect16x9 = 3;
constexpr int64_t kMaxVideoBitRate = 9'800'000;  // DVD-Video's limit for the video stream
constexpr int kMaxVbvBufferValue = 112;          // units of 16 kbit: 224 KiB
constexpr int kMaxGopFields = 36;

// A frame lasts 3003 ticks of 90 kHz, so a field lasts 1501.5. Multiplying the whole count first
// keeps the rounding under one tick: 1 field gives 1501, 3 give 4504, 36 give 54054.
int64_t FieldTicks(int64_t fields) { return fields * 3003 / 2; }

}  // namespace

std::vector<std::size_t> ChapterGops(const std::vector<RemuxGop>& gops, const std::vector<int64_t>& chapterTicks) {
  std::vector<std::size_t> chosen{0};
  // Without GOPs the answer still holds index 0, so a caller must check gops before indexing with
  // it.
  if (gops.empty()) return chosen;
  std::vector<int64_t> marks = chapterTicks;
  // Ascending marks make chosen.back() the highest GOP taken so far, which the clash test below
  // relies on.
  std::sort(marks.begin(), marks.end());
  for (int64_t mark : marks) {
    if (mark <= 0) continue;  // the title's start: chapter 1
    auto later = std::lower_bound(gops.begin(), gops.end(), mark,
                                  [](const RemuxGop& g, int64_t t) { return FieldTicks(g.firstField) < t; });
    std::size_t g = static_cast<std::size_t>(later - gops.begin());
    // GOPs at fields 0, 36 and 72 start at ticks 0, 54054 and 108108. A mark at 60000 finds index
    // 2 and steps back to 1, as 5946 is less than 48108; a mark at 81081 is 27027 from both and
    // stays at 2. The size test comes first so that gops[g] is not read past the end.
    if (g == gops.size() ||
        (g > 0 && mark - FieldTicks(gops[g - 1].firstField) < FieldTicks(gops[g].firstField) - mark))
      --g;
    // Every mark keeps a chapter of its own (the menus count on them): one
    // whose nearest GOP is taken gets the next.
    if (g <= chosen.back()) g = chosen.back() + 1;
    // The last GOP is taken by now and the remaining marks are no earlier, so none of them could
    // find a free one.
    if (g >= gops.size()) break;
    chosen.push_back(g);
  }
  return chosen;
}

void DvdVideoCheck::Packet(const uint8_t* data, std::size_t size, const std::vector<std::size_t>& codes) {
  // Each offset must leave at least four bytes in the packet, or the unsigned remainder wraps
  // around.
  for (const std::size_t at : codes) StartCode(data[at + 3], data + at + 4, size - at - 4);
}

void DvdVideoCheck::StartCode(uint8_t code, const uint8_t* body, std::size_t left) {
  {
    if (code == kSequenceHeaderCode) {
      SequenceHeader(body, left);
    } else if (code == kExtensionStartCode && left >= 1 && (body[0] >> 4) == kSequenceExtensionId) {
      SequenceExtension(body, left);
    } else if (code == kExtensionStartCode && left >= 1 && (body[0] >> 4) == kPictureCodingExtensionId) {
      if (!pictureOpen_ || left < 4) throw NotRemultiplexable("a picture coding extension out of place");
      if ((body[2] & 0x03) != kFramePicture) throw NotRemultiplexable("field pictures");  // picture_structure
      const bool topFieldFirst = body[3] & 0x80;                                          // top_field_first
      const bool repeatFirst = body[3] & 0x02;                                            // repeat_first_field
      // With repeat_first_field a progressive sequence shows the whole frame three times (6
      // fields) or twice (4); otherwise one field is repeated, giving 3.
      pictureFields_ = !repeatFirst ? 2 : progressiveSequence_ ? (topFieldFirst ? 6 : 4) : 3;
      fields_ += pictureFields_;
      // gops_ has an entry here, because pictureOpen_ is set only after the picture branch has
      // found one.
      gops_.back().fields += pictureFields_;
      pictureOpen_ = false;
    } else if (code == kGroupStartCode) {
      if (!sequenceSeen_) throw NotRemultiplexable("a GOP before the first sequence header");
      if (left < 4) throw NotRemultiplexable("a GOP header cut short");
      // The previous GOP is judged before push_back makes the new one gops_.back().
      CloseGop();
      RemuxGop gop;
      gop.firstPicture = pictures_;
      gop.firstField = fields_;
      gop.closed = body[3] & kClosedGopBit;
      gop.brokenLink = body[3] & kBrokenLinkBit;  // broken_link
      gops_.push_back(gop);
    } else if (code == kPictureStartCode) {
      if (gops_.empty()) throw NotRemultiplexable("a picture before the first GOP header");
      if (pictureOpen_) throw NotRemultiplexable("a picture without a picture coding extension");
      pictureOpen_ = true;
      ++pictures_;
    }
  }
}

void DvdVideoCheck::SequenceHeader(const uint8_t* body, std::size_t size) {
  if (size < 8) throw NotRemultiplexable("a sequence header cut short");
  const int width = (body[0] << 4) | (body[1] >> 4);                                // horizontal_size_value
  const int height = ((body[1] & 0x0F) << 8) | body[2];                             // vertical_size_value
  const int aspect = body[3] >> 4;                                                  // aspect_ratio_information
  const int frameRate = body[3] & 0x0F;                                             // frame_rate_code
  const int64_t rate = (int64_t{body[4]} << 10) | (body[5] << 2) | (body[6] >> 6);  // bit_rate_value
  const int vbv = ((body[6] & 0x1F) << 5) | (body[7] >> 3);                         // vbv_buffer_size_value
  if (width != kFrameWidth || height != kFrameHeight || frameRate != kFrameRate2997)
    throw NotRemultiplexable("a sequence of " + std::to_string(width) + " x " + std::to_string(height) +
                             ", frame_rate_code " + std::to_string(frameRate));
  if ((aspect != kAspect4x3 && aspect != kAspect16x9) || (sequenceSeen_ && aspect != aspectRatioCode_))
    throw NotRemultiplexable("aspect_ratio_information " + std::to_string(aspect));
  // bit_rate_value counts units of 400 bit/s, so 24500 is the highest value that passes.
  if (rate * 400 > kMaxVideoBitRate) throw NotRemultiplexable("a peak rate of " + std::to_string(rate * 400));
  if (vbv > kMaxVbvBufferValue) throw NotRemultiplexable("a VBV buffer of " + std::to_string(vbv * 2048) + " bytes");
  if (pictureOpen_) throw NotRemultiplexable("a picture without a picture coding extension");
  aspectRatioCode_ = aspect;
  bitRate_ = std::max(bitRate_, rate * 400);
  sequenceSeen_ = true;
}

void DvdVideoCheck::SequenceExtension(const uint8_t* body, std::size_t size) {
  if (size < 4) throw NotRemultiplexable("a sequence extension cut short");
  const int profileAndLevel = ((body[0] & 0x0F) << 4) | (body[1] >> 4);  // profile_and_level_indication
  const int chroma = (body[1] >> 1) & 0x03;                              // chroma_format
  const int sizeExtensions = ((body[1] & 0x01) << 3) | (body[2] >> 5);   // horizontal/vertical_size_extension
  const int rateExtension = ((body[2] & 0x1F) << 7) | (body[3] >> 1);    // bit_rate_extension
  if (profileAndLevel != kMainProfileAtMainLevel)
    throw NotRemultiplexable("profile_and_level_indication " + std::to_string(profileAndLevel));
  // The sequence header carries only the low bits of the sizes and the rate. Nonzero extensions
  // would make the values checked in SequenceHeader incomplete.
  if (chroma != kChroma420 || sizeExtensions != 0 || rateExtension != 0)
    throw NotRemultiplexable("a sequence extension beyond MP@ML 4:2:0");
  progressiveSequence_ = body[1] & 0x08;  // progressive_sequence
}

void DvdVideoCheck::CloseGop() {
  if (pictureOpen_) throw NotRemultiplexable("a picture without a picture coding extension");
  // 36 fields pass and 37 throw. At the first GOP header the list is still empty and there is
  // nothing to judge.
  if (!gops_.empty() && gops_.back().fields > kMaxGopFields)
    throw NotRemultiplexable("a GOP of " + std::to_string(gops_.back().fields) + " fields at picture " +
                             std::to_string(gops_.back().firstPicture));
}

void DvdVideoCheck::Finish() {
  CloseGop();
  if (pictures_ == 0) throw NotRemultiplexable("no picture");
}

}  // namespace brambling::film

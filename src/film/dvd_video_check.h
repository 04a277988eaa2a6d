// What makes a film's MPEG-2 video DVD-Video as it stands, checked start
// code by start code as the stream is read (by the film helper's copy and
// by the main program's reader of DVD program streams alike): every
// sequence header 720 x 480 at 29.97 (frame_rate_code 4), aspect 4:3 or
// 16:9 and unchanged, at most 9.8 Mbit/s and a VBV buffer of 224 KiB;
// MP@ML 4:2:0; frame pictures; GOPs of at most 36 fields. And the GOPs the
// chapter marks fall to.
//
// Chapter marks go to the GOP whose first displayed picture lies nearest
// the mark (the later one on a tie; the next free one when that GOP already
// starts a chapter, so every mark keeps its chapter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace brambling::film {

// The film is not the DVD MPEG-2 it claims to be (the reason says what).
class NotRemultiplexable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One GOP of the stream as copied.
struct RemuxGop {
  int64_t firstPicture = 0;  // presentation index of its first displayed picture
  int64_t firstField = 0;    // displayed fields before it
  int fields = 0;
  bool closed = false;
  bool brokenLink = false;
};

// The GOPs the chapter marks (source ticks from the first picture; 0 and
// less is the title's start) fall to: the nearest GOP start by presentation
// time, the later on a tie, the next one when that GOP is taken; ascending,
// the first GOP first, each once. Only marks past the last GOP are lost.
std::vector<std::size_t> ChapterGops(const std::vector<RemuxGop>& gops, const std::vector<int64_t>& chapterTicks);

// Checks MPEG-2 video as it is copied, start code by start code. Throws
// NotRemultiplexable.
class DvdVideoCheck {
 public:
  // A packet that begins at a start code (the demuxer's parser cuts the
  // stream at its pictures); codes: its start codes (StartCodeOffsets).
  void Packet(const uint8_t* data, std::size_t size, const std::vector<std::size_t>& codes);
  // One start code: the byte after 00 00 01, and the bytes after it (left
  // of them; 8 are all any header here reads).
  void StartCode(uint8_t code, const uint8_t* body, std::size_t left);
  void Finish();

  const std::vector<RemuxGop>& gops() const { return gops_; }
  int64_t pictures() const { return pictures_; }
  int64_t fields() const { return fields_; }
  int aspectRatioCode() const { return aspectRatioCode_; }
  int64_t bitRate() const { return bitRate_; }

 private:
  void SequenceHeader(const uint8_t* body, std::size_t size);
  void SequenceExtension(const uint8_t* body, std::size_t size);
  void CloseGop();

  std::vector<RemuxGop> gops_;
  int64_t pictures_ = 0;
  int64_t fields_ = 0;
  int gopPictures_ = 0;
  bool sequenceSeen_ = false;
  bool progressiveSequence_ = false;
  int aspectRatioCode_ = 0;
  int64_t bitRate_ = 0;
  int pictureFields_ = 2;  // of the picture being read, from its coding extension
  bool pictureOpen_ = false;
};

}  // namespace brambling::film

// A film that already is DVD-Video MPEG-2 (720 x 480 at 29.97, MP@ML within
// DVD's rates, AC-3 or LPCM at 48 kHz) made into a title without decoding
// its pictures: the video elementary stream is the demuxed packets' bytes as
// they stand, the AC-3 frames are passed through, and title.json is written
// as for an encoded title.
//
// What the stream claims is checked as it is copied: every sequence header
// (size, rate, aspect, peak rate, VBV buffer, MP@ML, 4:2:0), frame pictures,
// GOPs of at most 36 fields. A stream that fails a check is refused
// (NotRemultiplexable) before anything is kept, and the caller encodes it.
//
// Chapter marks go to the GOP whose first displayed picture lies nearest
// the mark (the later one on a tie; the next free one when that GOP already
// starts a chapter, so every mark keeps its chapter). The GOPs of a DVD stream are usually
// open (their leading B pictures predict from the GOP before): a chapter
// GOP that is open, and the title's first GOP when open, get broken_link set
// in their GOP header, so a player that starts there drops the leading B
// pictures instead of showing them predicted from nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "film_codec/title_encoder.h"

namespace brambling::film_codec {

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

// Checks MPEG-2 video as it is copied, packet by packet (each packet begins
// at a start code: the demuxer's parser cuts the stream at its pictures).
// Throws NotRemultiplexable.
class DvdVideoCheck {
 public:
  // codes: the packet's start codes (StartCodeOffsets).
  void Packet(const uint8_t* data, std::size_t size, const std::vector<std::size_t>& codes);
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

// nullopt when the film's probe does not say DVD MPEG-2 (FilmInput::dvdReady);
// throws NotRemultiplexable when the film says so but is not, FilmFailure
// or StopRequested. On success title.json is written and returned.
std::optional<film::TitleStreams> RemultiplexTitle(const TitleRequest& request, const ProgressSink& progress);

}  // namespace brambling::film_codec

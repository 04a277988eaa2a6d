// Film pulldown written into an MPEG-2 video stream: progressive pictures
// coded at 23.976 are shown at 29.97 by 3:2 pulldown, each picture's
// top_field_first and repeat_first_field set in its picture coding
// extension by its place in presentation order (3, 2, 3, 2 fields: T B T,
// B T, B T B, T B), so no picture is coded twice. The sequence headers then
// say 29.97 and the sequence extensions progressive_sequence 0; every GOP's
// time code is the 29.97 frame it is shown at (fields before it / 2,
// non-drop).
//
// A GOP of 12 pictures is 30 fields and keeps the pattern's phase: the next
// GOP opens on a top field again.
//
// The title encoder writes every progressive 23.976 film so (title_plan.h:
// IsFilmRate), in GOPs of 12 pictures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brambling::film_codec {

struct PulldownFacts {
  int64_t pictures = 0;
  int64_t fields = 0;        // displayed: 5 for every 2 pictures
  int64_t maxGopFields = 0;  // the longest GOP's
};

// The rewrite of a stream handed over piece by piece, each piece whole
// coded pictures with the headers before them (as the encoder gives them).
class FilmPulldown {
 public:
  // False with the reason, the piece left as it was, when it is not
  // progressive MPEG-2 at 23.976.
  bool Rewrite(uint8_t* data, size_t size, std::string& error);
  // After the last piece: false when the stream held no picture, or a
  // picture or a sequence without its extension.
  bool Finish(std::string& error) const;
  const PulldownFacts& facts() const { return state_.facts; }

 private:
  struct State {
    PulldownFacts facts;
    int64_t gopStart = 0;  // pictures before the GOP
    int64_t gopPictures = 0;
    int64_t gopFields = 0;
    int64_t temporalReference = 0;
    bool awaitingExtension = false;
    bool sequences = false;
  };
  State state_;
};

// The whole stream in one piece: rewritten in place. False with the reason, stream untouched, when
// it is not progressive MPEG-2 at 23.976 (frame_rate_code 1, frame
// pictures, progressive_frame 1, every picture with its coding extension).
bool WriteFilmPulldown(std::vector<uint8_t>& stream, PulldownFacts& facts, std::string& error);

// The GOP headers of a piece of a 29.97 stream (whole coded pictures with
// the headers before them) get the non-drop time code of their first
// picture; pictures counts the pictures before the piece and is advanced.
void WriteGopTimeCodes(uint8_t* data, size_t size, int64_t& pictures);

// The fields picture `index` (presentation order) is shown for: 3 or 2.
inline int PulldownFields(int64_t index) { return index % 2 == 0 ? 3 : 2; }

}  // namespace brambling::film_codec

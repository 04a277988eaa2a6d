#include "film_codec/pulldown.h"

#include <algorithm>

#include "base/mpeg2_video_codes.h"

namespace brambling::film_codec {

namespace {

constexpr int kFilmRateCode = 1;  // 24000/1001
constexpr int kNtscRateCode = 4;  // 30000/1001

// Writes a 29.97 non-drop time code of frame `frame` into the GOP header
// whose time_code starts at data[0] (25 bits: drop_frame, hours, minutes,
// marker, seconds, pictures), keeping closed_gop and broken_link after it.
void WriteTimeCode(uint8_t* data, int64_t frame) {
  const uint32_t pictures = static_cast<uint32_t>(frame % 30);
  const uint32_t seconds = static_cast<uint32_t>(frame / 30 % 60);
  const uint32_t minutes = static_cast<uint32_t>(frame / 1800 % 60);
  const uint32_t hours = static_cast<uint32_t>(frame / 108000 % 24);
  const uint32_t timeCode = (hours << 19) | (minutes << 13) | (1u << 12) | (seconds << 6) | pictures;
  const uint32_t word = timeCode << 7 | (data[3] & 0x7Fu);
  data[0] = static_cast<uint8_t>(word >> 24);
  data[1] = static_cast<uint8_t>(word >> 16);
  data[2] = static_cast<uint8_t>(word >> 8);
  data[3] = static_cast<uint8_t>(word);
}

// The fields shown before picture `index`: 5 for every 2 pictures.
int64_t FieldsBefore(int64_t index) { return index / 2 * 5 + (index % 2) * 3; }

}  // namespace

bool FilmPulldown::Rewrite(uint8_t* data, size_t size, std::string& error) {
  // First every place, then the writes: a chunk refused is left as it was.
  struct Place {
    enum Kind { Rate, Progressive, TimeCode, Picture } kind;
    size_t at;
    int64_t value;  // the picture's index; the GOP's first picture
  };
  std::vector<Place> places;
  State state = state_;
  for (size_t i = 0; i + 4 < size; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    const uint8_t code = data[i + 3];
    const size_t body = i + 4;
    const size_t left = size - body;
    if (code == kSequenceHeaderCode) {
      if (left < 4 || (data[body + 3] & 0x0F) != kFilmRateCode) {
        error = "the sequence header is not at 23.976";
        return false;
      }
      places.push_back({Place::Rate, body + 3, 0});
      state.sequences = true;
    } else if (code == kGroupStartCode || code == kPictureStartCode) {
      if (left < 4) break;
      if (state.awaitingExtension) {
        error = "a picture without its coding extension";
        return false;
      }
      if (code == kGroupStartCode) {
        state.gopStart += state.gopPictures;
        state.gopPictures = 0;
        state.gopFields = 0;
        places.push_back({Place::TimeCode, body, state.gopStart});
      } else {
        state.temporalReference = static_cast<int64_t>(data[body]) << 2 | data[body + 1] >> 6;
        state.awaitingExtension = true;
        ++state.gopPictures;
      }
    } else if (code == kExtensionStartCode && left >= 5) {
      const int id = data[body] >> 4;
      if (id == kSequenceExtensionId) {
        places.push_back({Place::Progressive, body + 1, 0});
      } else if (id == kPictureCodingExtensionId && state.awaitingExtension) {
        if ((data[body + 2] & 0x3) != kFramePicture || (data[body + 4] & 0x80) == 0) {
          error = "a picture that is not a progressive frame";
          return false;
        }
        const int64_t index = state.gopStart + state.temporalReference;
        places.push_back({Place::Picture, body + 3, index});
        state.awaitingExtension = false;
        ++state.facts.pictures;
        state.facts.fields += PulldownFields(index);
        state.gopFields += PulldownFields(index);
        state.facts.maxGopFields = std::max(state.facts.maxGopFields, state.gopFields);
      }
    }
    i += 2;
  }
  for (const Place& place : places) {
    uint8_t& byte = data[place.at];
    switch (place.kind) {
      case Place::Rate: byte = static_cast<uint8_t>((byte & 0xF0) | kNtscRateCode); break;
      case Place::Progressive: byte &= static_cast<uint8_t>(~0x08); break;
      case Place::TimeCode: WriteTimeCode(&byte, FieldsBefore(place.value) / 2); break;
      case Place::Picture: {
        // 0: T B T, 1: B T, 2: B T B, 3: T B.
        const int phase = static_cast<int>(place.value % 4);
        const bool topFirst = phase == 0 || phase == 3;
        const bool repeat = phase == 0 || phase == 2;
        byte = static_cast<uint8_t>((byte & ~0x82) | (topFirst ? 0x80 : 0) | (repeat ? 0x02 : 0));
        break;
      }
    }
  }
  state_ = state;
  return true;
}

bool FilmPulldown::Finish(std::string& error) const {
  if (state_.facts.pictures == 0) {
    error = "no pictures";
    return false;
  }
  if (state_.awaitingExtension || !state_.sequences) {
    error = "a picture or a sequence without its extension";
    return false;
  }
  return true;
}

void WriteGopTimeCodes(uint8_t* data, size_t size, int64_t& pictures) {
  for (size_t i = 0; i + 7 < size; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    if (data[i + 3] == kGroupStartCode) WriteTimeCode(data + i + 4, pictures);
    if (data[i + 3] == kPictureStartCode) ++pictures;
    i += 2;
  }
}

bool WriteFilmPulldown(std::vector<uint8_t>& stream, PulldownFacts& facts, std::string& error) {
  FilmPulldown pulldown;
  std::vector<uint8_t> copy = stream;
  if (!pulldown.Rewrite(copy.data(), copy.size(), error) || !pulldown.Finish(error)) return false;
  stream.swap(copy);
  facts = pulldown.facts();
  return true;
}

}  // namespace brambling::film_codec

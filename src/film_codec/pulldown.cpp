#include "film_codec/pulldown.h"

#include <algorithm>

namespace brambling::film_codec {

namespace {

constexpr uint8_t kPictureStartCode = 0x00;
constexpr uint8_t kExtensionStartCode = 0xB5;
constexpr uint8_t kSequenceHeaderCode = 0xB3;
constexpr uint8_t kGroupStartCode = 0xB8;
constexpr int kSequenceExtensionId = 1;
constexpr int kPictureCodingExtensionId = 8;
constexpr int kFilmRateCode = 1;  // 24000/1001
constexpr int kNtscRateCode = 4;  // 30000/1001
constexpr int kFramePicture = 3;

struct Edit {
  size_t at = 0;      // the byte after a picture coding extension's start code
  int64_t index = 0;  // the picture's place in presentation order
};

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

}  // namespace

bool WriteFilmPulldown(std::vector<uint8_t>& stream, PulldownFacts& facts, std::string& error) {
  facts = {};
  std::vector<size_t> rateBytes, progressiveBytes, timeCodes;
  std::vector<Edit> pictures;
  std::vector<int64_t> gopFirstPictures;  // the count of pictures before each GOP
  int64_t gopStart = 0, gopPictures = 0;
  bool awaitingExtension = false;
  int64_t temporalReference = 0;
  const size_t size = stream.size();
  uint8_t* data = stream.data();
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
      rateBytes.push_back(body + 3);
    } else if (code == kGroupStartCode) {
      if (left < 4) break;
      if (awaitingExtension) {
        error = "a picture without its coding extension";
        return false;
      }
      gopStart += gopPictures;
      gopPictures = 0;
      gopFirstPictures.push_back(gopStart);
      timeCodes.push_back(body);
    } else if (code == kPictureStartCode) {
      if (left < 2) break;
      if (awaitingExtension) {
        error = "a picture without its coding extension";
        return false;
      }
      temporalReference = static_cast<int64_t>(data[body]) << 2 | data[body + 1] >> 6;
      awaitingExtension = true;
      ++gopPictures;
    } else if (code == kExtensionStartCode && left >= 5) {
      const int id = data[body] >> 4;
      if (id == kSequenceExtensionId) {
        progressiveBytes.push_back(body + 1);
      } else if (id == kPictureCodingExtensionId && awaitingExtension) {
        if ((data[body + 2] & 0x3) != kFramePicture || (data[body + 4] & 0x80) == 0) {
          error = "a picture that is not a progressive frame";
          return false;
        }
        pictures.push_back({body, gopStart + temporalReference});
        awaitingExtension = false;
      }
    }
    i += 2;
  }
  if (awaitingExtension || pictures.empty() || rateBytes.empty() || progressiveBytes.empty()) {
    error = pictures.empty() ? "no pictures" : "a picture or a sequence without its extension";
    return false;
  }
  for (size_t at : rateBytes) data[at] = static_cast<uint8_t>((data[at] & 0xF0) | kNtscRateCode);
  for (size_t at : progressiveBytes) data[at] &= static_cast<uint8_t>(~0x08);
  std::vector<int64_t> gopFields(gopFirstPictures.size(), 0);
  for (const Edit& picture : pictures) {
    // 0: T B T, 1: B T, 2: B T B, 3: T B.
    const int phase = static_cast<int>(picture.index % 4);
    const bool topFirst = phase == 0 || phase == 3;
    const bool repeat = phase == 0 || phase == 2;
    uint8_t& flags = data[picture.at + 3];
    flags = static_cast<uint8_t>((flags & ~0x82) | (topFirst ? 0x80 : 0) | (repeat ? 0x02 : 0));
    facts.fields += PulldownFields(picture.index);
  }
  // The fields of each GOP, by the pictures it holds in presentation order.
  for (size_t g = 0; g < gopFirstPictures.size(); ++g) {
    const int64_t first = gopFirstPictures[g];
    const int64_t end =
        g + 1 < gopFirstPictures.size() ? gopFirstPictures[g + 1] : static_cast<int64_t>(pictures.size());
    int64_t fields = 0;
    for (int64_t k = first; k < end; ++k) fields += PulldownFields(k);
    facts.maxGopFields = std::max(facts.maxGopFields, fields);
    // Fields before the GOP: 5 for every 2 pictures, 3 more for an odd one.
    WriteTimeCode(data + timeCodes[g], (first / 2 * 5 + (first % 2) * 3) / 2);
  }
  facts.pictures = static_cast<int64_t>(pictures.size());
  return true;
}

}  // namespace brambling::film_codec

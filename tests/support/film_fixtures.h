// Films for the film helper's tests, seconds long, made with the ffmpeg
// command line from lavfi sources the first time a test asks for one and
// kept in the build tree (written beside and renamed, so tests running in
// parallel share them), and readers of what the helper wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brambling::test {

// The host path of a film by its name in the fixture table (film_fixtures.cpp).
std::string MadeFilm(const std::string& name);

// ffprobe's JSON (-show_streams -show_format, and -count_frames when asked).
nlohmann::json ProbeWithFfprobe(const std::string& path, bool countFrames = false);

// What an MPEG-2 video elementary stream holds, read from its start codes.
struct GopFacts {
  int64_t firstPicture = 0;  // pictures before it in coding order
  int pictures = 0;
  bool sequenceHeaderBefore = false;  // a sequence header right before the GOP header
  bool closed = false;                // closed_gop
  bool brokenLink = false;
  int firstPictureType = 0;  // picture_coding_type of its first picture (1 = I)
};
std::vector<GopFacts> ReadGops(const std::string& esPath);
// Each GOP header's time code as "hh:mm:ss:ff", with "c" after it when
// closed_gop is set.
std::vector<std::string> GopTimeCodes(const std::vector<uint8_t>& stream);

// The yuv420p planes of the first decoded picture, as coded (Y, Cb, Cr).
std::vector<uint8_t> FirstPicture(const std::string& videoPath, int width, int height);
// The luma plane of the first decoded picture, as coded.
std::vector<uint8_t> FirstLuma(const std::string& videoPath, int width, int height);

}  // namespace brambling::test

// A film opened for reading: the container under a time budget (limited
// probe size and analysis time, the interrupt callback), its video stream
// and its audio streams in the container's order, and the facts about them
// the probe reports and the encoder decides by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "film_codec/av_handles.h"
#include "film_codec/film_failure.h"

namespace brambling::film_codec {

inline constexpr int kMaxPictureSide = 8192;

struct Ratio {
  int num = 0;
  int den = 1;
  double value() const { return den ? static_cast<double>(num) / den : 0.0; }
};

struct VideoFacts {
  int streamIndex = -1;
  std::string codec;
  int width = 0;
  int height = 0;
  Ratio frameRate;
  bool interlaced = false;
  bool topFieldFirst = false;
  Ratio displayAspect;  // reduced
  Ratio sampleAspect;   // 1:1 when the film does not say
  int profile = 0;
  int level = 0;
};

struct AudioFacts {
  int streamIndex = -1;
  std::string codec;
  int channels = 0;
  int sampleRate = 0;
  int64_t bitRate = 0;
  std::string language;  // the ISO 639-2 tag as it stands, "" when none
};

class FilmInput {
 public:
  // Opens and analyses the film; throws FilmFailure naming the file.
  FilmInput(const std::string& hostPath, const TimeBudget& budget);

  const std::string& path() const { return path_; }
  AVFormatContext* format() const { return format_.get(); }
  AVStream* videoStream() const { return format_->streams[video_.streamIndex]; }
  const VideoFacts& video() const { return video_; }
  const std::vector<AudioFacts>& audio() const { return audio_; }
  // The film's length in 90 kHz ticks (the container's, else the video
  // stream's); 0 when neither says.
  int64_t durationTicks() const { return durationTicks_; }
  // MPEG-2 MP@ML 720 x 480 at 29.97 with only AC-3 or LPCM at 48 kHz.
  bool dvdReady() const;

  // A decoder for a stream of the film, opened; throws FilmFailure.
  CodecHandle OpenDecoder(int streamIndex, int threads) const;

 private:
  std::string path_;
  FormatHandle format_;
  VideoFacts video_;
  std::vector<AudioFacts> audio_;
  int64_t durationTicks_ = 0;
};

// Reads the film until its first picture decodes (the probe's check that
// the film is more than its headers); throws FilmFailure when none does.
void RequireFirstPicture(const FilmInput& input, const TimeBudget& budget);

// The probe's answer: one JSON object (see the helper's usage).
std::string ProbeJson(const FilmInput& input);

}  // namespace brambling::film_codec

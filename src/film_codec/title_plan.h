// The decisions of one title's encoding, apart from the libav calls that
// carry them out: the display aspect, where the picture sits in the
// 720 x 480 frame, the video filters, the peak video rate the mux rate
// leaves, the audio coding of each stream and the chapter frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "film_codec/film_input.h"

namespace brambling::film_codec {

inline constexpr int kFrameWidth = 720;
inline constexpr int kFrameHeight = 480;
inline constexpr int kGopFrames = 15;
// A film at 23.976 shown by 3:2 pulldown: 12 pictures are 30 fields.
inline constexpr int kFilmGopPictures = 12;
inline constexpr int kVbvBufferBits = 224 * 1024 * 8;
inline constexpr int64_t kDefaultVideoBitRate = 6'000'000;
inline constexpr int64_t kMaxVideoBitRate = 9'800'000;  // DVD-Video's limit for the video stream
inline constexpr int kAudioSampleRate = 48000;
inline constexpr int kAc3FrameSamples = 1536;
inline constexpr int64_t kAc3FrameTicks = 2880;  // 1,536 samples at 48 kHz in 90 kHz ticks
inline constexpr int kMaxPassThroughAc3BitRate = 448000;

// 16:9 when the film is displayed at 1.5 : 1 or wider, else 4:3.
film::DisplayAspect AspectFor(Ratio displayAspect);

// The picture's place in the frame: the whole width (letterbox) or the
// whole height (pillarbox), even sizes and offsets, never stretched.
struct PictureBox {
  int width = kFrameWidth;
  int height = kFrameHeight;
  int x = 0;
  int y = 0;
};
PictureBox BoxFor(Ratio displayAspect, film::DisplayAspect target);

// The source's colour as the scaler reads it.
struct SourceColour {
  std::string matrix;  // "bt601", "bt709", "bt2020", "smpte240m", "fcc"
  bool fullRange = false;
  bool yuv = true;
};
SourceColour ColourOf(int colorspace, int colorRange, int pixelFormat, int height);

struct VideoPlan {
  film::DisplayAspect aspect = film::DisplayAspect::Standard4x3;
  PictureBox box;
  bool deinterlace = false;
  bool keepInterlaced = false;  // 480i at 29.97: coded as fields, order kept
  bool topFieldFirst = true;
  bool film = false;           // 23.976 kept, shown at 29.97 by 3:2 pulldown (pulldown.h)
  std::string filters;         // libavfilter chain text: timingFilters,pictureFilters
  std::string timingFilters;   // the filters that keep pictures or times (deinterlace, rate)
  std::string pictureFilters;  // the filters of each picture alone (scale, box, sample aspect)
  // "": the filters give BT.601; else the matrix of the samples they give,
  // changed into BT.601 within the box after them (colour_matrix.h).
  std::string convertMatrix;
};
// frameInterlaced and frameTopFieldFirst: what the first decoded picture says.
VideoPlan PlanVideo(const VideoFacts& video, std::optional<film::DisplayAspect> requested, const SourceColour& colour,
                    bool frameInterlaced, bool frameTopFieldFirst);

// What the mux rate (10.08 Mbit/s) leaves for the video after the audio
// streams, their pack and PES overhead and two NAV packs per half-second
// VOBU, the video's own pack and PES headers taken off too; at most 9.8
// Mbit/s.
int64_t PeakVideoRate(const std::vector<int>& audioBitRates);

// How an audio stream reaches the disc.
struct AudioPlan {
  bool passThrough = false;  // AC-3 at 48 kHz, <= 448 kbit/s, <= 5.1: the frames as they are
  int channels = 2;          // of the AC-3 written
  bool lfe = false;
  std::string layout;  // the encoder's layout ("mono", "stereo", "5.1"); "" when passed through
  int bitRate = 192000;
};
AudioPlan PlanAudio(const std::string& codec, int sampleRate, int64_t bitRate, int channels, bool sourceLfe);

// Chapter marks in source ticks (from the first picture) as frame indexes of
// the 29.97 title: 0 first, ascending, no duplicates, all before frameCount.
std::vector<int64_t> ChapterFramesFor(const std::vector<int64_t>& chapterTicks, int64_t frameCount);

// A progressive film at 23.976: coded as it is, shown by 3:2 pulldown.
bool IsFilmRate(const VideoFacts& video);

// Chapter marks in source ticks as picture indexes of a film shown by 3:2
// pulldown (picture k starts at 5k/2 fields of 1501.5 ticks), the same rules.
std::vector<int64_t> FilmChapterPictures(const std::vector<int64_t>& chapterTicks, int64_t pictureCount);

}  // namespace brambling::film_codec

#include "film_codec/title_plan.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

#include "film_codec/colour_matrix.h"

namespace brambling::film_codec {

namespace {

constexpr int64_t kMuxRate = 10'080'000;  // bits per second: 25,200 x 50 bytes
constexpr int kPackBytes = 2048;
// Pack header (14) + PES header (6) + flags and header length (3) + PTS (5)
// + private stream 1 substream header (4).
constexpr int kAudioPayloadPerPack = kPackBytes - 14 - 6 - 3 - 5 - 4;
// Pack header (14) + PES header (6) + flags (3) + PTS and DTS (10).
constexpr int kVideoPayloadPerPack = kPackBytes - 14 - 6 - 3 - 10;
// A NAV pack is two sectors' worth of PCI and DSI in one pack; a VOBU a GOP
// of 15 frames (about 0.5 s): two packs' bytes a VOBU, counted generously.
constexpr int64_t kNavBitsPerSecond = int64_t{2} * 2 * kPackBytes * 8;

int Even(double value) { return static_cast<int>(std::lround(value / 2.0)) * 2; }

double AspectValue(film::DisplayAspect aspect) {
  return aspect == film::DisplayAspect::Wide16x9 ? 16.0 / 9.0 : 4.0 / 3.0;
}

}  // namespace

film::DisplayAspect AspectFor(Ratio displayAspect) {
  return displayAspect.value() >= 1.5 ? film::DisplayAspect::Wide16x9 : film::DisplayAspect::Standard4x3;
}

PictureBox BoxFor(Ratio displayAspect, film::DisplayAspect target) {
  PictureBox box;
  const double source = displayAspect.value();
  const double frame = AspectValue(target);
  if (source <= 0 || std::abs(source / frame - 1.0) < 0.01) return box;
  if (source > frame) {
    box.height = std::clamp(Even(kFrameHeight * frame / source), 2, kFrameHeight);
  } else {
    box.width = std::clamp(Even(kFrameWidth * source / frame), 2, kFrameWidth);
  }
  box.x = Even((kFrameWidth - box.width) / 2.0 - 0.5);
  box.y = Even((kFrameHeight - box.height) / 2.0 - 0.5);
  box.x = std::clamp(box.x, 0, kFrameWidth - box.width);
  box.y = std::clamp(box.y, 0, kFrameHeight - box.height);
  return box;
}

SourceColour ColourOf(int colorspace, int colorRange, int pixelFormat, int height) {
  SourceColour colour;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
  colour.yuv = !descriptor || !(descriptor->flags & AV_PIX_FMT_FLAG_RGB);
  const bool jpegFormat = pixelFormat == AV_PIX_FMT_YUVJ420P || pixelFormat == AV_PIX_FMT_YUVJ422P ||
                          pixelFormat == AV_PIX_FMT_YUVJ444P || pixelFormat == AV_PIX_FMT_YUVJ440P ||
                          pixelFormat == AV_PIX_FMT_YUVJ411P;
  colour.fullRange = colorRange == AVCOL_RANGE_JPEG || jpegFormat;
  switch (colorspace) {
    case AVCOL_SPC_BT709: colour.matrix = "bt709"; break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: colour.matrix = "bt2020"; break;
    case AVCOL_SPC_SMPTE240M: colour.matrix = "smpte240m"; break;
    case AVCOL_SPC_FCC: colour.matrix = "fcc"; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: colour.matrix = "bt601"; break;
    default:
      // Untagged: high definition is taken as BT.709, standard as BT.601,
      // as players take it.
      colour.matrix = height > 576 ? "bt709" : "bt601";
      break;
  }
  return colour;
}

VideoPlan PlanVideo(const VideoFacts& video, std::optional<film::DisplayAspect> requested, const SourceColour& colour,
                    bool frameInterlaced, bool frameTopFieldFirst) {
  VideoPlan plan;
  plan.aspect = requested ? *requested : AspectFor(video.displayAspect);
  plan.box = BoxFor(video.displayAspect, plan.aspect);
  const bool interlaced = video.interlaced || frameInterlaced;
  const bool ntscRate = video.frameRate.num == 30000 && video.frameRate.den == 1001;
  plan.keepInterlaced = interlaced && ntscRate && video.width == kFrameWidth && video.height == kFrameHeight &&
                        plan.box.width == kFrameWidth && plan.box.height == kFrameHeight;
  plan.deinterlace = interlaced && !plan.keepInterlaced;
  plan.topFieldFirst = video.interlaced ? video.topFieldFirst : frameTopFieldFirst;

  std::string timing;
  if (plan.deinterlace) timing += "yadif=mode=send_frame:parity=auto:deint=all,";
  // Every rate to 29.97 by presentation time: pictures repeated or dropped
  // where their times fall, so the length stays to the frame.
  plan.film = IsFilmRate(video);
  timing += plan.film ? "fps=fps=24000/1001:round=near" : "fps=fps=30000/1001:round=near";
  std::string filters =
      "scale=w=" + std::to_string(plan.box.width) + ":h=" + std::to_string(plan.box.height) + ":flags=bicubic";
  if (plan.keepInterlaced) filters += ":interl=1";
  // A Y'CbCr film of another matrix is scaled in its own (the scaler would
  // change it through RGB at the film's size, clipping what RGB cannot
  // hold) and its 720 x 480 picture changed into BT.601 after the filters.
  // Fields kept as they are keep the scaler's change: the chroma of a
  // field lies elsewhere than a picture's.
  if (colour.yuv && colour.matrix != "bt601" && !plan.keepInterlaced && LumaWeightsOf(colour.matrix)) {
    plan.convertMatrix = colour.matrix;
  }
  if (colour.yuv) {
    filters += ":in_color_matrix=" + colour.matrix;
    filters += colour.fullRange ? ":in_range=full" : ":in_range=limited";
  }
  filters += ":out_color_matrix=" + (plan.convertMatrix.empty() ? std::string("bt601") : plan.convertMatrix) +
             ":out_range=limited,format=pix_fmts=yuv420p";
  if (plan.box.width != kFrameWidth || plan.box.height != kFrameHeight) {
    filters += ",pad=w=" + std::to_string(kFrameWidth) + ":h=" + std::to_string(kFrameHeight) +
               ":x=" + std::to_string(plan.box.x) + ":y=" + std::to_string(plan.box.y) + ":color=black";
  }
  filters += plan.aspect == film::DisplayAspect::Wide16x9 ? ",setsar=sar=32/27" : ",setsar=sar=8/9";
  plan.timingFilters = timing;
  plan.pictureFilters = filters;
  plan.filters = timing + "," + filters;
  return plan;
}

int64_t PeakVideoRate(const std::vector<int>& audioBitRates) {
  double left = static_cast<double>(kMuxRate - kNavBitsPerSecond);
  for (const int rate : audioBitRates) left -= static_cast<double>(rate) * kPackBytes / kAudioPayloadPerPack;
  const int64_t video = static_cast<int64_t>(left * kVideoPayloadPerPack / kPackBytes);
  return std::clamp<int64_t>(video / 1000 * 1000, 1'000'000, kMaxVideoBitRate);
}

AudioPlan PlanAudio(const std::string& codec, int sampleRate, int64_t bitRate, int channels, bool sourceLfe) {
  AudioPlan plan;
  if (codec == "ac3" && sampleRate == kAudioSampleRate && bitRate > 0 && bitRate <= kMaxPassThroughAc3BitRate &&
      channels >= 1 && channels <= 6) {
    plan.passThrough = true;
    plan.channels = channels;
    plan.lfe = sourceLfe;
    plan.bitRate = static_cast<int>(bitRate);
    return plan;
  }
  if (channels <= 1) {
    plan.channels = 1;
    plan.layout = "mono";
  } else if (channels == 2) {
    plan.channels = 2;
    plan.layout = "stereo";
  } else {
    // Three channels or more are written as 5.1 (more mixed down, fewer
    // placed in their seats).
    plan.channels = 6;
    plan.lfe = true;
    plan.layout = "5.1";
  }
  plan.bitRate = plan.channels > 2 ? 448000 : 192000;
  return plan;
}

bool IsFilmRate(const VideoFacts& video) {
  return video.frameRate.num == 24000 && video.frameRate.den == 1001 && !video.interlaced;
}

std::vector<int64_t> FilmChapterPictures(const std::vector<int64_t>& chapterTicks, int64_t pictureCount) {
  // A picture lasts 2.5 fields of 1501.5 ticks on average: 3753.75 ticks.
  std::vector<int64_t> pictures{0};
  for (const int64_t ticks : chapterTicks) {
    if (ticks <= 0) continue;
    const int64_t picture = (ticks * 4 + 7507) / 15015;
    if (pictureCount > 0 && picture >= pictureCount) continue;
    pictures.push_back(picture);
  }
  std::sort(pictures.begin(), pictures.end());
  pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
  return pictures;
}

std::vector<int64_t> ChapterFramesFor(const std::vector<int64_t>& chapterTicks, int64_t frameCount) {
  std::vector<int64_t> frames{0};
  for (const int64_t ticks : chapterTicks) {
    if (ticks <= 0) continue;
    const int64_t frame = (ticks + film::kTicksPerFrame / 2) / film::kTicksPerFrame;
    if (frameCount > 0 && frame >= frameCount) continue;
    frames.push_back(frame);
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

}  // namespace brambling::film_codec

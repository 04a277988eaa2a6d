#include "film_codec/title_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include "film_codec/audio_pump.h"
#include "film_codec/audio_tracks.h"
#include "film_codec/av_handles.h"
#include "film_codec/colour_matrix.h"
#include "film_codec/elementary_files.h"
#include "film_codec/film_failure.h"
#include "film_codec/film_input.h"
#include "film_codec/filter_chain.h"
#include "film_codec/language_codes.h"
#include "film_codec/picture_scaler.h"
#include "film_codec/remux.h"
#include "film_codec/segment_encoder.h"
#include "film_codec/title_plan.h"
#include "film_codec/video_encoder.h"

namespace brambling::film_codec {

namespace {

constexpr AVRational kTicks = {1, 90000};

std::string FileIn(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

class ProgressReport {
 public:
  ProgressReport(const ProgressSink& sink, int64_t total) : sink_(sink), total_(std::max<int64_t>(total, 1)) {}
  void Picture(int64_t done) {
    if (!sink_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    sink_(done, std::max(done, total_));
  }
  void Done(int64_t done) {
    if (sink_) sink_(done, done);
  }

 private:
  const ProgressSink& sink_;
  int64_t total_;
  std::chrono::steady_clock::time_point last_{};
};

film::TitleStreams Manifest(const SegmentedVideoEncoder& encoder, film::DisplayAspect aspect, int64_t averageRate,
                            int64_t peakRate, int64_t frames) {
  film::TitleStreams title;
  title.video.file = "video.m2v";
  title.video.aspect = aspect;
  title.video.bitRate = averageRate;
  title.video.maxBitRate = peakRate;
  title.video.frameCount = encoder.file().pictures();
  title.video.fieldCount = encoder.film() ? encoder.pulldown().fields : 2 * encoder.file().pictures();
  title.durationTicks =
      encoder.film() ? (title.video.fieldCount * film::kTicksPerFrame + 1) / 2 : frames * film::kTicksPerFrame;
  return title;
}

// A film whose pictures stop well before the length its own index gives
// (a file cut short) is refused rather than made into a shorter title.
void RequireWholeFilm(const FilmInput& input, int64_t videoEndPts) {
  // A stream format's length is its clock's span, which a jump makes long:
  // only an index says how long the pictures are.
  if (input.format()->iformat->flags & AVFMT_TS_DISCONT) return;
  const AVStream* stream = input.videoStream();
  if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE) return;
  const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  const int64_t declared = av_rescale_q(stream->duration, stream->time_base, kTicks);
  const int64_t reached = av_rescale_q(videoEndPts - start, stream->time_base, kTicks);
  const int64_t tolerance = std::max<int64_t>(90000, declared / 20);
  if (declared - reached > tolerance) {
    char text[96];
    std::snprintf(text, sizeof text, ": the pictures end at %.2f s of %.2f s (the file is cut short)",
                  static_cast<double>(reached) / 90000, static_cast<double>(declared) / 90000);
    throw FilmFailure(kCannotReadFilm, input.path() + text);
  }
}

// Packet times as the title uses them. In a stream format whose clock may
// jump (MPEG program and transport streams), a jump of more than 10 s
// between packets is a discontinuity: later packets are moved back onto the
// clock (as ffmpeg does by its dts_delta_threshold). In every format, a
// packet whose time lies more than 10 s past the film's own length is
// damage and left out, so that a broken time can neither make hours of
// repeated pictures or silence nor make the encode run without end.
class TimestampGuard {
 public:
  explicit TimestampGuard(const FilmInput& input)
      : format_(input.format()),
        discontinuous_(input.format()->iformat->flags & AVFMT_TS_DISCONT),
        length_(input.durationTicks()) {
    const AVStream* video = input.videoStream();
    if (video->start_time != AV_NOPTS_VALUE) start_ = av_rescale_q(video->start_time, video->time_base, kTicks);
  }

  // A decoded picture's time (ticks): false when it lies past the length.
  bool AdmitPicture(int64_t ticks) const {
    return length_ <= 0 || start_ == AV_NOPTS_VALUE || ticks - start_ <= length_ + kJumpTicks;
  }

  bool Admit(AVPacket* packet) {
    const AVStream* stream = format_->streams[packet->stream_index];
    // A presentation time far from its decoding time is broken: the
    // decoder then goes by the decoding time.
    if (packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE &&
        std::abs(av_rescale_q(packet->pts - packet->dts, stream->time_base, kTicks)) > kJumpTicks) {
      packet->pts = AV_NOPTS_VALUE;
    }
    const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (stamp == AV_NOPTS_VALUE) return true;
    int64_t ticks = av_rescale_q(stamp, stream->time_base, kTicks) + offset_;
    if (discontinuous_ && last_ != AV_NOPTS_VALUE && std::abs(ticks - last_) > kJumpTicks) {
      offset_ -= ticks - last_;
      ticks = last_;
    }
    if (offset_ != 0) {
      const int64_t shift = av_rescale_q(offset_, kTicks, stream->time_base);
      if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
    }
    if (length_ > 0 && start_ != AV_NOPTS_VALUE && ticks - start_ > length_ + kJumpTicks) return false;
    last_ = ticks;
    return true;
  }

 private:
  static constexpr int64_t kJumpTicks = 10 * 90000;
  const AVFormatContext* format_;
  bool discontinuous_;
  int64_t length_;
  int64_t start_ = AV_NOPTS_VALUE;
  int64_t offset_ = 0;
  int64_t last_ = AV_NOPTS_VALUE;
};

// notRemultiplexedBecause: why the film was not copied as it stands ("" when
// it was not tried), kept in title.json.
// input: the film, opened under budget.
film::TitleStreams EncodeFilm(const TitleRequest& request, const ProgressSink& progress,
                              const std::string& notRemultiplexedBecause, const TimeBudget& budget,
                              const FilmInput& input) {
  AVFormatContext* format = input.format();
  const int videoIndex = input.video().streamIndex;
  const int jobs = std::clamp(request.jobs > 0 ? request.jobs : DefaultFilmJobs(), 1, kMaxFilmJobs);
  const int decodeThreads = std::min(jobs, kMaxFilmDecodeThreads);
  CodecHandle decoder = input.OpenDecoder(videoIndex, decodeThreads);

  TitleAudio audio = MakeTitleAudio(input, request.outFolder);
  std::vector<std::unique_ptr<AudioTrack>>& tracks = audio.tracks;
  const std::vector<int>& audioRates = audio.bitRates;

  const int64_t peakRate = request.maxBitRate > 0 ? request.maxBitRate : PeakVideoRate(audioRates);
  const int64_t averageRate =
      std::min(request.videoBitRate > 0 ? request.videoBitRate : kDefaultVideoBitRate, peakRate);
  const bool filmRate = IsFilmRate(input.video());
  GopCadence cadence(
      filmRate ? FilmChapterPictures(request.chapterTicks, 0) : ChapterFramesFor(request.chapterTicks, 0),
      filmRate ? kFilmGopPictures : kGopFrames);
  ProgressReport report(progress, input.durationTicks() / film::kTicksPerFrame);

  const AVStream* videoStream = input.videoStream();
  AudioPump pump(tracks);
  std::unique_ptr<FilterChain> chain;
  std::unique_ptr<PictureScaler> scaler;
  std::unique_ptr<SegmentedVideoEncoder> encoder;
  film::DisplayAspect aspect = film::DisplayAspect::Standard4x3;
  int64_t firstOutputPts = AV_NOPTS_VALUE;
  int64_t frames = 0;
  int64_t lastPts = AV_NOPTS_VALUE;
  int64_t lastEnd = 0;
  // One picture's length in the stream's time, for pictures that do not say.
  const AVRational rate = input.video().frameRate.num > 0
                              ? AVRational{input.video().frameRate.num, input.video().frameRate.den}
                              : AVRational{30000, 1001};
  const int64_t framePts = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), videoStream->time_base));
  FrameHandle decoded = NewFrame();
  FrameHandle filtered = NewFrame();
  PacketHandle packet = NewPacket();

  TimestampGuard timestamps(input);
  FrameHandle scaled = NewFrame();
  auto encodeScaled = [&] {
    if (firstOutputPts == AV_NOPTS_VALUE) {
      firstOutputPts = scaled->pts;
      const int64_t videoStart = av_rescale_q(firstOutputPts, chain->outputTimeBase(), kTicks);
      pump.SetVideoStart(videoStart);
    }
    encoder->Encode(scaled.get(), cadence.OpensGop(frames));
    ++frames;
    report.Picture(encoder->picturesWritten());
    budget.Check(input.path());
  };
  auto drainChain = [&] {
    while (chain->Pull(filtered.get(), input.path())) {
      while (scaler->full() && scaler->Pull(scaled.get(), true)) encodeScaled();
      scaler->Push(filtered.get());
      while (scaler->Pull(scaled.get(), false)) encodeScaled();
    }
  };
  auto drainDecoder = [&] {
    for (;;) {
      const int result = avcodec_receive_frame(decoder.get(), decoded.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) return;  // a damaged picture: skipped
      int64_t pts = decoded->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + 1;
      if (!timestamps.AdmitPicture(av_rescale_q(pts, videoStream->time_base, kTicks))) {
        av_frame_unref(decoded.get());
        continue;
      }
      if (lastPts != AV_NOPTS_VALUE && pts <= lastPts) pts = lastPts + 1;
      lastPts = pts;
      decoded->pts = pts;
      lastEnd = pts + (decoded->pkt_duration > 0 ? decoded->pkt_duration : framePts);
      if (!chain) {
        const SourceColour colour =
            ColourOf(decoded->colorspace, decoded->color_range, decoded->format, decoded->height);
        const VideoPlan plan =
            PlanVideo(input.video(), request.aspect, colour, decoded->interlaced_frame, decoded->top_field_first);
        aspect = plan.aspect;
        // Deinterlacing and the rate on the decoder's thread (yadif in slices,
        // which give the same lines with any number), each picture's own
        // filters frame-parallel.
        chain = std::make_unique<FilterChain>(FilterChain::ForVideo(
            *decoded, videoStream->time_base, videoStream->avg_frame_rate, plan.timingFilters, decodeThreads));
        std::optional<ColourMatrixConversion> conversion;
        if (!plan.convertMatrix.empty()) {
          conversion.emplace(*LumaWeightsOf(plan.convertMatrix), *LumaWeightsOf("bt601"),
                             PlaneBox{plan.box.x, plan.box.y, plan.box.width, plan.box.height});
        }
        scaler = std::make_unique<PictureScaler>(
            plan.pictureFilters, chain->outputTimeBase(), plan.film ? AVRational{24000, 1001} : AVRational{30000, 1001},
            decodeThreads, "video filters \"" + plan.pictureFilters + "\"", std::move(conversion));
        Mpeg2Settings settings;
        settings.aspect = plan.aspect;
        settings.interlaced = plan.keepInterlaced;
        settings.topFieldFirst = plan.topFieldFirst;
        settings.averageRate = averageRate;
        settings.peakRate = peakRate;
        settings.film = plan.film;
        encoder = std::make_unique<SegmentedVideoEncoder>(FileIn(request.outFolder, "video.m2v"), settings, jobs);
      }
      chain->Push(decoded.get(), input.path());
      av_frame_unref(decoded.get());
      drainChain();
    }
  };

  for (;;) {
    budget.Check(input.path());
    const int result = av_read_frame(format, packet.get());
    if (result == AVERROR_EOF) break;
    if (result < 0) {
      budget.Check(input.path());
      throw FilmFailure(kCannotReadFilm, ReasonOf(input.path(), result));
    }
    if (!timestamps.Admit(packet.get())) {
      av_packet_unref(packet.get());
      continue;
    }
    if (packet->stream_index == videoIndex) {
      // A damaged packet is skipped; the pictures around it still decode.
      if (avcodec_send_packet(decoder.get(), packet.get()) >= 0) drainDecoder();
    } else if (audio.TrackOf(packet->stream_index)) {
      // (a stream that appears only inside the film is none of the title's)
      pump.Packet(audio.trackOfStream[static_cast<size_t>(packet->stream_index)], packet.get());
    }
    av_packet_unref(packet.get());
  }
  avcodec_send_packet(decoder.get(), nullptr);
  drainDecoder();
  if (chain) {
    chain->Close(lastEnd, input.path());
    drainChain();
    while (scaler->Pull(scaled.get(), true)) encodeScaled();
  }
  if (!encoder || frames == 0) throw FilmFailure(kCannotReadFilm, input.path() + ": no picture could be decoded");
  RequireWholeFilm(input, lastEnd);
  encoder->Finish();

  film::TitleStreams title = Manifest(*encoder, aspect, averageRate, peakRate, frames);
  title.chapterFrames =
      filmRate ? FilmChapterPictures(request.chapterTicks, frames) : ChapterFramesFor(request.chapterTicks, frames);
  pump.Finish(title.durationTicks);
  for (auto& track : tracks) title.audio.push_back(track->info);
  title.notRemultiplexedBecause = notRemultiplexedBecause;
  report.Done(frames);
  WriteManifest(request.outFolder, title);
  return title;
}

// BT.601 studio-range samples of an RGB colour.
void StudioYuv(uint32_t rgb, uint8_t& y, uint8_t& cb, uint8_t& cr) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0;
  const double g = ((rgb >> 8) & 0xFF) / 255.0;
  const double b = (rgb & 0xFF) / 255.0;
  const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
  y = static_cast<uint8_t>(std::lround(16 + 219 * luma));
  cb = static_cast<uint8_t>(std::lround(128 + 224 * (b - luma) / 1.772));
  cr = static_cast<uint8_t>(std::lround(128 + 224 * (r - luma) / 1.402));
}

film::TitleStreams EncodeColour(const TitleRequest& request, const ProgressSink& progress) {
  const TimeBudget budget(request.budgetSeconds);
  const film::DisplayAspect aspect = request.aspect.value_or(film::DisplayAspect::Standard4x3);
  const int64_t frames = std::max<int64_t>(1, std::llround(request.colourSeconds * 30000.0 / 1001.0));
  const int audioRate = 192000;
  const int64_t peakRate = request.maxBitRate > 0 ? request.maxBitRate : PeakVideoRate({audioRate});
  const int64_t averageRate =
      std::min(request.videoBitRate > 0 ? request.videoBitRate : kDefaultVideoBitRate, peakRate);
  Mpeg2Settings settings;
  settings.aspect = aspect;
  settings.averageRate = averageRate;
  settings.peakRate = peakRate;
  SegmentedVideoEncoder encoder(FileIn(request.outFolder, "video.m2v"), settings,
                                request.jobs > 0 ? request.jobs : DefaultFilmJobs());
  GopCadence cadence({0});
  ProgressReport report(progress, frames);
  uint8_t y = 0;
  uint8_t cb = 0;
  uint8_t cr = 0;
  StudioYuv(request.colourRgb, y, cb, cr);
  for (int64_t i = 0; i < frames; ++i) {
    budget.Check(request.outFolder);
    // A frame of its own each time: the encoder may keep a reference to it.
    FrameHandle frame = NewFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kFrameWidth;
    frame->height = kFrameHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
    for (int row = 0; row < kFrameHeight; ++row) std::memset(frame->data[0] + row * frame->linesize[0], y, kFrameWidth);
    for (int row = 0; row < kFrameHeight / 2; ++row) {
      std::memset(frame->data[1] + row * frame->linesize[1], cb, kFrameWidth / 2);
      std::memset(frame->data[2] + row * frame->linesize[2], cr, kFrameWidth / 2);
    }
    encoder.Encode(frame.get(), cadence.OpensGop(i));
    report.Picture(i + 1);
  }
  encoder.Finish();
  film::TitleStreams title = Manifest(encoder, aspect, averageRate, peakRate, frames);

  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const std::vector<uint8_t> silence = SilentAc3Frame(stereo, audioRate);
  Ac3File audio(FileIn(request.outFolder, "audio_0.ac3"));
  const int64_t audioFrames = (title.durationTicks + kAc3FrameTicks - 1) / kAc3FrameTicks;
  for (int64_t i = 0; i < audioFrames; ++i) audio.WriteFrame(silence.data(), silence.size());
  audio.CloseAt(audioFrames);
  film::AudioStreamInfo info;
  info.file = "audio_0.ac3";
  info.channels = 2;
  info.bitRate = audioRate;
  title.audio.push_back(info);
  report.Done(frames);
  WriteManifest(request.outFolder, title);
  return title;
}

}  // namespace

void WriteManifest(const std::string& folder, const film::TitleStreams& title) {
  std::string error;
  if (!film::WriteTitleStreams(FileIn(folder, "title.json"), title, error)) {
    throw FilmFailure(kCannotWriteOutput, error);
  }
}

film::TitleStreams EncodeTitle(const TitleRequest& request, const ProgressSink& progress) {
  if (request.filmPath.empty()) return EncodeColour(request, progress);
  {
    // A film that is no DVD MPEG-2 is opened once, for its encoding.
    const TimeBudget budget(request.budgetSeconds);
    const FilmInput input(request.filmPath, budget);
    if (request.reencode || !input.dvdReady()) return EncodeFilm(request, progress, "", budget, input);
  }
  std::string refusal;
  try {
    if (std::optional<film::TitleStreams> copied = RemultiplexTitle(request, progress)) return *copied;
  } catch (const NotRemultiplexable& refused) {
    refusal = request.filmPath + ": " + refused.what();
  }
  // The encoding after a copy that was refused has a time budget of its own.
  const TimeBudget budget(request.budgetSeconds);
  const FilmInput input(request.filmPath, budget);
  return EncodeFilm(request, progress, refusal, budget, input);
}

}  // namespace brambling::film_codec

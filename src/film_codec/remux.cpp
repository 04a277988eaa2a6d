#include "film_codec/remux.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/mpeg2_video_codes.h"
#include "film_codec/audio_tracks.h"
#include "film_codec/av_handles.h"
#include "film_codec/elementary_files.h"
#include "film_codec/film_failure.h"
#include "film_codec/film_input.h"
#include "film_codec/language_codes.h"
#include "film_codec/title_plan.h"

namespace brambling::film_codec {

namespace {

constexpr AVRational kTicks = {1, 90000};
constexpr int kAspect16x9 = 3;
constexpr std::size_t kProgressEveryGops = 32;

// Sets broken_link in the GOP headers at the given offsets of the file.
void SetBrokenLinks(const std::string& path, const std::vector<int64_t>& gopHeaderOffsets) {
  if (gopHeaderOffsets.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file) throw FilmFailure(kCannotWriteOutput, path + ": " + std::strerror(errno));
  bool ok = true;
  for (const int64_t offset : gopHeaderOffsets) {
    uint8_t flags = 0;
    const long at = static_cast<long>(offset + 7);  // 00 00 01 B8, then time_code's bytes to closed_gop
    ok = std::fseek(file, at, SEEK_SET) == 0 && std::fread(&flags, 1, 1, file) == 1;
    flags |= kBrokenLinkBit;
    ok = ok && std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(&flags, 1, 1, file) == 1;
    if (!ok) break;
  }
  const int error = errno;
  if (std::fclose(file) != 0 || !ok)
    throw FilmFailure(kCannotWriteOutput, path + ": " + std::strerror(error ? error : EIO));
}

// DVD LPCM as the demuxer hands it over: each packet the three header bytes
// of its LPCM packet (frame number; sample size, rate and channels; dynamic
// range), then 16-bit big-endian samples of every channel in turn. The
// samples are copied, aligned to the first picture by whole samples of
// silence added or left out, and padded or cut to the title's length.
class LpcmCopyTrack : public AudioTrack {
 public:
  // maxLeadTicks: the most silence put before the sound (a broken time
  // cannot make hours of it).
  LpcmCopyTrack(const AVStream* stream, int channels, int64_t maxLeadTicks, const std::string& path)
      : stream_(stream), channels_(channels), maxLeadTicks_(maxLeadTicks), file_(path) {}

  void OnPacket(AVPacket* packet) override {
    if (packet->size < kHeaderBytes) return;
    const uint8_t format = packet->data[1];
    // quantization_word_length 0 (16 bits), audio_sampling_frequency 0 (48 kHz)
    if ((format & 0xF0) != 0 || (format & 0x07) + 1 != channels_)
      throw NotRemultiplexable("LPCM that changes to other than 16 bits at 48 kHz in " + std::to_string(channels_) +
                               " channels");
    if (firstTicks_ == AV_NOPTS_VALUE) {
      if (packet->pts == AV_NOPTS_VALUE) return;  // no time to place it by yet
      firstTicks_ = av_rescale_q(packet->pts, stream_->time_base, kTicks);
    }
    const uint8_t* samples = packet->data + kHeaderBytes;
    std::size_t size = static_cast<std::size_t>(packet->size - kHeaderBytes);
    if (videoStart_ == AV_NOPTS_VALUE) {
      pending_.insert(pending_.end(), samples, samples + size);
      return;
    }
    Write(samples, size);
  }

  void SetVideoStart(int64_t ticks) override {
    videoStart_ = ticks;
    if (firstTicks_ == AV_NOPTS_VALUE) firstTicks_ = ticks;
    const int64_t offset = av_rescale(std::min(firstTicks_ - videoStart_, maxLeadTicks_), kAudioSampleRate, 90000);
    if (offset > 0) WriteSilence(offset);
    toDrop_ = offset < 0 ? -offset * SampleBytes() : 0;
    std::vector<uint8_t> pending;
    pending.swap(pending_);
    Write(pending.data(), pending.size());
  }

  void Finish(int64_t durationTicks) override {
    if (videoStart_ == AV_NOPTS_VALUE) SetVideoStart(firstTicks_ == AV_NOPTS_VALUE ? 0 : firstTicks_);
    const int64_t needed = av_rescale_rnd(durationTicks, kAudioSampleRate, 90000, AV_ROUND_UP) * SampleBytes();
    if (file_.size() < needed) WriteSilence((needed - file_.size()) / SampleBytes());
    file_.Close();
    std::error_code error;
    if (std::filesystem::file_size(file_.path(), error) > static_cast<uintmax_t>(needed))
      std::filesystem::resize_file(file_.path(), static_cast<uintmax_t>(needed), error);
    if (error) throw FilmFailure(kCannotWriteOutput, file_.path() + ": " + error.message());
  }

 private:
  static constexpr int kHeaderBytes = 3;
  int64_t SampleBytes() const { return 2 * int64_t{channels_}; }

  void Write(const uint8_t* data, std::size_t size) {
    const std::size_t drop = static_cast<std::size_t>(std::min<int64_t>(toDrop_, static_cast<int64_t>(size)));
    toDrop_ -= static_cast<int64_t>(drop);
    file_.Write(data + drop, size - drop);
  }

  void WriteSilence(int64_t samples) {
    const std::vector<uint8_t> zeros(static_cast<std::size_t>(SampleBytes()) * 4096, 0);
    for (int64_t left = samples * SampleBytes(); left > 0;) {
      const std::size_t part = static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
      file_.Write(zeros.data(), part);
      left -= static_cast<int64_t>(part);
    }
  }

  const AVStream* stream_;
  int channels_;
  int64_t maxLeadTicks_;
  ByteFile file_;
  int64_t firstTicks_ = AV_NOPTS_VALUE;
  int64_t videoStart_ = AV_NOPTS_VALUE;
  int64_t toDrop_ = 0;
  std::vector<uint8_t> pending_;
};

// 16-bit LPCM at 48 kHz is copied; other LPCM (20 or 24 bits) goes the
// encoder's way to AC-3, as does any other stream.
std::unique_ptr<AudioTrack> CopiedLpcm(const FilmInput& input, const AudioFacts& facts, int index,
                                       const std::string& outFolder) {
  const AVStream* stream = input.format()->streams[facts.streamIndex];
  if (facts.codec != "pcm_dvd" || facts.sampleRate != kAudioSampleRate || facts.channels < 1 || facts.channels > 8 ||
      stream->codecpar->bits_per_coded_sample != 16)
    return nullptr;
  const std::string name = "audio_" + std::to_string(index) + ".pcm";
  const int64_t maxLead = (input.durationTicks() > 0 ? input.durationTicks() : int64_t{3600} * 90000) + 10 * 90000;
  auto track = std::make_unique<LpcmCopyTrack>(stream, facts.channels, maxLead,
                                               (std::filesystem::path(outFolder) / name).string());
  track->info.file = name;
  track->info.coding = film::AudioCoding::Lpcm;
  track->info.channels = facts.channels;
  track->info.sampleRate = kAudioSampleRate;
  track->info.bitRate = kAudioSampleRate * 16 * facts.channels;
  track->info.language = TwoLetterLanguage(facts.language);
  return track;
}

film::DisplayAspect AspectOfCode(int code) {
  return code == kAspect16x9 ? film::DisplayAspect::Wide16x9 : film::DisplayAspect::Standard4x3;
}

}  // namespace

std::optional<film::TitleStreams> RemultiplexTitle(const TitleRequest& request, const ProgressSink& progress) {
  const TimeBudget budget(request.budgetSeconds);
  const FilmInput input(request.filmPath, budget);
  if (!input.dvdReady()) return std::nullopt;
  const std::string videoPath = (std::filesystem::path(request.outFolder) / "video.m2v").string();
  const int videoIndex = input.video().streamIndex;
  const AVStream* videoStream = input.videoStream();
  TitleAudio audio =
      MakeTitleAudio(input, request.outFolder, [&](const AudioFacts& facts, int index, const std::string& folder) {
        return CopiedLpcm(input, facts, index, folder);
      });
  const int64_t expectedPictures = std::max<int64_t>(1, input.durationTicks() / film::kTicksPerFrame);

  DvdVideoCheck check;
  VideoEsFile video(videoPath);
  PacketHandle packet = NewPacket();
  // The title starts with the first displayed picture of the first GOP (its
  // leading B pictures, when it has any, come before its I picture).
  int64_t firstShown = AV_NOPTS_VALUE;
  bool audioStarted = false;
  auto startAudio = [&] {
    audioStarted = true;
    for (auto& track : audio.tracks) track->SetVideoStart(firstShown == AV_NOPTS_VALUE ? 0 : firstShown);
  };
  std::size_t reportedGops = 0;
  for (;;) {
    budget.Check(input.path());
    const int result = av_read_frame(input.format(), packet.get());
    if (result == AVERROR_EOF) break;
    if (result < 0) {
      budget.Check(input.path());
      throw FilmFailure(kCannotReadFilm, ReasonOf(input.path(), result));
    }
    if (packet->stream_index == videoIndex) {
      const std::size_t gopsBefore = check.gops().size();
      const std::size_t size = static_cast<std::size_t>(packet->size);
      const std::vector<std::size_t> codes = StartCodeOffsets(packet->data, size);
      check.Packet(packet->data, size, codes);
      if (request.aspect && check.aspectRatioCode() != 0 && AspectOfCode(check.aspectRatioCode()) != *request.aspect)
        throw NotRemultiplexable("the title is asked for at another aspect than the film's");
      if (!audioStarted && gopsBefore == 1 && check.gops().size() > 1) startAudio();
      if (!audioStarted && packet->pts != AV_NOPTS_VALUE) {
        const int64_t ticks = av_rescale_q(packet->pts, videoStream->time_base, kTicks);
        firstShown = firstShown == AV_NOPTS_VALUE ? ticks : std::min(firstShown, ticks);
      }
      video.Write(packet->data, size, codes);
      if (progress && check.gops().size() >= reportedGops + kProgressEveryGops) {
        reportedGops = check.gops().size();
        progress(check.pictures(), std::max(check.pictures(), expectedPictures));
      }
    } else if (AudioTrack* track = audio.TrackOf(packet->stream_index)) {
      track->OnPacket(packet.get());
    }
    av_packet_unref(packet.get());
  }
  check.Finish();
  if (!audioStarted) startAudio();
  video.Close();
  if (video.gopOffsets().size() != check.gops().size()) throw NotRemultiplexable("GOP headers the copy cannot place");

  const film::DisplayAspect aspect = AspectOfCode(check.aspectRatioCode());
  film::TitleStreams title;
  title.remultiplexed = true;
  title.video.file = "video.m2v";
  title.video.aspect = aspect;
  title.video.frameCount = check.pictures();
  title.video.fieldCount = check.fields();
  title.durationTicks = (check.fields() * film::kTicksPerFrame + 1) / 2;
  title.video.maxBitRate = check.bitRate();
  const int64_t bytes = static_cast<int64_t>(std::filesystem::file_size(videoPath));
  title.video.bitRate = std::min(check.bitRate(), bytes * 8 * 90000 / std::max<int64_t>(1, title.durationTicks));

  // Chapter GOPs and an open first GOP are made to start without the GOP before.
  title.chapterFrames.clear();
  std::vector<int64_t> breakAt;
  for (const std::size_t g : ChapterGops(check.gops(), request.chapterTicks)) {
    const RemuxGop& gop = check.gops()[g];
    title.chapterFrames.push_back(gop.firstPicture);
    if (!gop.closed && !gop.brokenLink) breakAt.push_back(video.gopOffsets()[g]);
  }
  SetBrokenLinks(videoPath, breakAt);

  for (auto& track : audio.tracks) {
    track->Finish(title.durationTicks);
    title.audio.push_back(track->info);
  }
  if (progress) progress(check.pictures(), check.pictures());
  WriteManifest(request.outFolder, title);
  return title;
}

}  // namespace brambling::film_codec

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
constexpr int kMainProfileAtMainLevel = 0x48;
constexpr int kChroma420 = 1;
constexpr int kFrameRate2997 = 4;
constexpr int kAspect4x3 = 2;
constexpr int kAspect16x9 = 3;
constexpr int kMaxVbvBufferValue = kVbvBufferBits / 16384;  // 112 units of 16 kbit: 224 KiB
constexpr int kMaxGopFields = 36;
constexpr uint8_t kBrokenLinkBit = 0x20;  // in the GOP header's fourth byte, after closed_gop (0x40)
constexpr std::size_t kProgressEveryGops = 32;

int64_t FieldTicks(int64_t fields) { return fields * 3003 / 2; }

}  // namespace

std::vector<std::size_t> ChapterGops(const std::vector<RemuxGop>& gops, const std::vector<int64_t>& chapterTicks) {
  std::vector<std::size_t> chosen{0};
  if (gops.empty()) return chosen;
  std::vector<int64_t> marks = chapterTicks;
  std::sort(marks.begin(), marks.end());
  for (int64_t mark : marks) {
    if (mark <= 0) continue;  // the title's start: chapter 1
    auto later = std::lower_bound(gops.begin(), gops.end(), mark,
                                  [](const RemuxGop& g, int64_t t) { return FieldTicks(g.firstField) < t; });
    std::size_t g = static_cast<std::size_t>(later - gops.begin());
    if (g == gops.size() ||
        (g > 0 && mark - FieldTicks(gops[g - 1].firstField) < FieldTicks(gops[g].firstField) - mark))
      --g;
    // Every mark keeps a chapter of its own (the menus count on them): one
    // whose nearest GOP is taken gets the next.
    if (g <= chosen.back()) g = chosen.back() + 1;
    if (g >= gops.size()) break;
    chosen.push_back(g);
  }
  return chosen;
}

void DvdVideoCheck::Packet(const uint8_t* data, std::size_t size, const std::vector<std::size_t>& codes) {
  for (const std::size_t at : codes) {
    const uint8_t code = data[at + 3];
    const uint8_t* body = data + at + 4;
    const std::size_t left = size - at - 4;
    if (code == kSequenceHeaderCode) {
      SequenceHeader(body, left);
    } else if (code == kExtensionStartCode && left >= 1 && (body[0] >> 4) == kSequenceExtensionId) {
      SequenceExtension(body, left);
    } else if (code == kExtensionStartCode && left >= 1 && (body[0] >> 4) == kPictureCodingExtensionId) {
      if (!pictureOpen_ || left < 4) throw NotRemultiplexable("a picture coding extension out of place");
      if ((body[2] & 0x03) != kFramePicture) throw NotRemultiplexable("field pictures");  // picture_structure
      const bool topFieldFirst = body[3] & 0x80;                                          // top_field_first
      const bool repeatFirst = body[3] & 0x02;                                            // repeat_first_field
      pictureFields_ = !repeatFirst ? 2 : progressiveSequence_ ? (topFieldFirst ? 6 : 4) : 3;
      fields_ += pictureFields_;
      gops_.back().fields += pictureFields_;
      pictureOpen_ = false;
    } else if (code == kGroupStartCode) {
      if (!sequenceSeen_) throw NotRemultiplexable("a GOP before the first sequence header");
      if (left < 4) throw NotRemultiplexable("a GOP header cut short");
      CloseGop();
      RemuxGop gop;
      gop.firstPicture = pictures_;
      gop.firstField = fields_;
      gop.closed = body[3] & 0x40;                // closed_gop
      gop.brokenLink = body[3] & kBrokenLinkBit;  // broken_link
      gops_.push_back(gop);
    } else if (code == kPictureStartCode) {
      if (gops_.empty()) throw NotRemultiplexable("a picture before the first GOP header");
      if (pictureOpen_) throw NotRemultiplexable("a picture without a picture coding extension");
      pictureOpen_ = true;
      ++pictures_;
    }
  }
}

void DvdVideoCheck::SequenceHeader(const uint8_t* body, std::size_t size) {
  if (size < 8) throw NotRemultiplexable("a sequence header cut short");
  const int width = (body[0] << 4) | (body[1] >> 4);                                // horizontal_size_value
  const int height = ((body[1] & 0x0F) << 8) | body[2];                             // vertical_size_value
  const int aspect = body[3] >> 4;                                                  // aspect_ratio_information
  const int frameRate = body[3] & 0x0F;                                             // frame_rate_code
  const int64_t rate = (int64_t{body[4]} << 10) | (body[5] << 2) | (body[6] >> 6);  // bit_rate_value
  const int vbv = ((body[6] & 0x1F) << 5) | (body[7] >> 3);                         // vbv_buffer_size_value
  if (width != kFrameWidth || height != kFrameHeight || frameRate != kFrameRate2997)
    throw NotRemultiplexable("a sequence of " + std::to_string(width) + " x " + std::to_string(height) +
                             ", frame_rate_code " + std::to_string(frameRate));
  if ((aspect != kAspect4x3 && aspect != kAspect16x9) || (sequenceSeen_ && aspect != aspectRatioCode_))
    throw NotRemultiplexable("aspect_ratio_information " + std::to_string(aspect));
  if (rate * 400 > kMaxVideoBitRate) throw NotRemultiplexable("a peak rate of " + std::to_string(rate * 400));
  if (vbv > kMaxVbvBufferValue) throw NotRemultiplexable("a VBV buffer of " + std::to_string(vbv * 2048) + " bytes");
  if (pictureOpen_) throw NotRemultiplexable("a picture without a picture coding extension");
  aspectRatioCode_ = aspect;
  bitRate_ = std::max(bitRate_, rate * 400);
  sequenceSeen_ = true;
}

void DvdVideoCheck::SequenceExtension(const uint8_t* body, std::size_t size) {
  if (size < 4) throw NotRemultiplexable("a sequence extension cut short");
  const int profileAndLevel = ((body[0] & 0x0F) << 4) | (body[1] >> 4);  // profile_and_level_indication
  const int chroma = (body[1] >> 1) & 0x03;                              // chroma_format
  const int sizeExtensions = ((body[1] & 0x01) << 3) | (body[2] >> 5);   // horizontal/vertical_size_extension
  const int rateExtension = ((body[2] & 0x1F) << 7) | (body[3] >> 1);    // bit_rate_extension
  if (profileAndLevel != kMainProfileAtMainLevel)
    throw NotRemultiplexable("profile_and_level_indication " + std::to_string(profileAndLevel));
  if (chroma != kChroma420 || sizeExtensions != 0 || rateExtension != 0)
    throw NotRemultiplexable("a sequence extension beyond MP@ML 4:2:0");
  progressiveSequence_ = body[1] & 0x08;  // progressive_sequence
}

void DvdVideoCheck::CloseGop() {
  if (pictureOpen_) throw NotRemultiplexable("a picture without a picture coding extension");
  if (!gops_.empty() && gops_.back().fields > kMaxGopFields)
    throw NotRemultiplexable("a GOP of " + std::to_string(gops_.back().fields) + " fields at picture " +
                             std::to_string(gops_.back().firstPicture));
}

void DvdVideoCheck::Finish() {
  CloseGop();
  if (pictures_ == 0) throw NotRemultiplexable("no picture");
}

namespace {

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

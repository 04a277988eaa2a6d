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

#include "film_codec/av_handles.h"
#include "film_codec/elementary_files.h"
#include "film_codec/film_failure.h"
#include "film_codec/film_input.h"
#include "film_codec/filter_chain.h"
#include "film_codec/language_codes.h"
#include "film_codec/title_plan.h"

namespace brambling::film_codec {

namespace {

constexpr AVRational kFrameTimeBase = {1001, 30000};
constexpr AVRational kTicks = {1, 90000};
constexpr int kVideoThreads = 2;

std::string FileIn(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

void RequireCodec(int result, const std::string& reasonPrefix) {
  if (result < 0) throw FilmFailure(kCannotConvertFilm, ReasonOf(reasonPrefix, result));
}

// ---------------------------------------------------------------- video

// The MPEG-2 encoder with the disc's rules; pictures in, the stream out.
class VideoEncoder {
 public:
  VideoEncoder(const std::string& path, film::DisplayAspect aspect, bool interlaced, bool topFieldFirst,
               int64_t averageRate, int64_t peakRate)
      : file_(path), interlaced_(interlaced), topFieldFirst_(topFieldFirst) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec) throw FilmFailure(kCannotConvertFilm, "mpeg2video: no such encoder");
    context_.reset(avcodec_alloc_context3(codec));
    if (!context_) throw std::bad_alloc();
    AVCodecContext* c = context_.get();
    c->width = kFrameWidth;
    c->height = kFrameHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = kFrameTimeBase;
    c->framerate = {30000, 1001};
    c->sample_aspect_ratio = aspect == film::DisplayAspect::Wide16x9 ? AVRational{32, 27} : AVRational{8, 9};
    c->bit_rate = averageRate;
    c->rc_max_rate = peakRate;
    c->rc_buffer_size = kVbvBufferBits;
    // The GOP starts are ours (GopCadence): the encoder's own count, which
    // does not restart at a forced I picture, never ends a GOP early.
    c->gop_size = 1000;
    c->max_b_frames = 2;
    c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    // Closed GOPs leave the GOP starts to us: no extra ones at scene changes.
    av_opt_set_int(c->priv_data, "sc_threshold", 1'000'000'000, 0);
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->thread_count = kVideoThreads;
    if (interlaced_) {
      c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
      c->field_order = topFieldFirst_ ? AV_FIELD_TT : AV_FIELD_BB;
    }
    RequireCodec(avcodec_open2(c, codec, nullptr), "mpeg2video");
    packet_ = NewPacket();
  }

  // frame: 720 x 480 yuv420p; intra forces an I picture (a GOP begins).
  void Encode(AVFrame* frame, int64_t index, bool intra) {
    frame->pts = index;
    frame->pict_type = intra ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame->interlaced_frame = interlaced_ ? 1 : 0;
    frame->top_field_first = interlaced_ && topFieldFirst_ ? 1 : 0;
    RequireCodec(avcodec_send_frame(context_.get(), frame), "mpeg2video");
    Drain();
  }

  void Finish() {
    RequireCodec(avcodec_send_frame(context_.get(), nullptr), "mpeg2video");
    Drain();
    file_.Close();
  }

  const VideoEsFile& file() const { return file_; }

 private:
  void Drain() {
    for (;;) {
      const int result = avcodec_receive_packet(context_.get(), packet_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      RequireCodec(result, "mpeg2video");
      file_.Write(packet_->data, static_cast<size_t>(packet_->size));
      av_packet_unref(packet_.get());
    }
  }

  VideoEsFile file_;
  CodecHandle context_;
  PacketHandle packet_;
  bool interlaced_;
  bool topFieldFirst_;
};

// Which pictures open a GOP: every chapter mark, and every 15th picture
// counted from the mark before it.
class GopCadence {
 public:
  explicit GopCadence(std::vector<int64_t> chapterFrames) : marks_(std::move(chapterFrames)) {}
  bool OpensGop(int64_t index) {
    if (std::binary_search(marks_.begin(), marks_.end(), index) || index - gopStart_ >= kGopFrames || index == 0) {
      gopStart_ = index;
      return true;
    }
    return false;
  }

 private:
  std::vector<int64_t> marks_;
  int64_t gopStart_ = 0;
};

// ---------------------------------------------------------------- audio

FrameHandle SilentFrame(const AVChannelLayout& layout, int samples) {
  FrameHandle frame = NewFrame();
  frame->format = AV_SAMPLE_FMT_FLTP;
  frame->sample_rate = kAudioSampleRate;
  frame->nb_samples = samples;
  av_channel_layout_copy(&frame->ch_layout, &layout);
  if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
  av_samples_set_silence(frame->extended_data, 0, samples, layout.nb_channels, AV_SAMPLE_FMT_FLTP);
  return frame;
}

CodecHandle OpenAc3Encoder(const AVChannelLayout& layout, int bitRate) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AC3);
  if (!codec) throw FilmFailure(kCannotConvertFilm, "ac3: no such encoder");
  CodecHandle context(avcodec_alloc_context3(codec));
  if (!context) throw std::bad_alloc();
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context->sample_rate = kAudioSampleRate;
  context->bit_rate = bitRate;
  context->time_base = {1, kAudioSampleRate};
  av_channel_layout_copy(&context->ch_layout, &layout);
  RequireCodec(avcodec_open2(context.get(), codec, nullptr), "ac3");
  return context;
}

// One AC-3 frame of silence with the given layout and bit rate (AC-3 frames
// stand alone, so one serves for any number).
std::vector<uint8_t> SilentAc3Frame(const AVChannelLayout& layout, int bitRate) {
  CodecHandle encoder = OpenAc3Encoder(layout, bitRate);
  PacketHandle packet = NewPacket();
  std::vector<uint8_t> frame;
  for (int i = 0; i < 3 && frame.empty(); ++i) {
    FrameHandle silence = SilentFrame(layout, kAc3FrameSamples);
    silence->pts = int64_t{i} * kAc3FrameSamples;
    RequireCodec(avcodec_send_frame(encoder.get(), silence.get()), "ac3");
    while (avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
      if (frame.empty()) frame.assign(packet->data, packet->data + packet->size);
      av_packet_unref(packet.get());
    }
  }
  if (frame.empty()) throw FilmFailure(kCannotConvertFilm, "ac3: no silent frame");
  return frame;
}

class AudioTrack {
 public:
  virtual ~AudioTrack() = default;
  virtual void OnPacket(AVPacket* packet) = 0;
  // The first picture's presentation time (ticks of the film's clock).
  virtual void SetVideoStart(int64_t ticks) = 0;
  // The title's length; flushes, pads or cuts, closes the file.
  virtual void Finish(int64_t durationTicks) = 0;
  film::AudioStreamInfo info;
};

// AC-3 frames as the film has them, aligned to the first picture by whole
// frames of silence added or frames left out; the rest of the offset is the
// stream's start offset.
class PassThroughTrack : public AudioTrack {
 public:
  PassThroughTrack(const FilmInput& input, const AudioFacts& facts, const AudioPlan& plan, const std::string& path)
      : input_(input), stream_(input.format()->streams[facts.streamIndex]), file_(path) {
    AVChannelLayout layout = {};
    av_channel_layout_copy(&layout, &stream_->codecpar->ch_layout);
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_uninit(&layout);
      av_channel_layout_default(&layout, facts.channels);
    }
    try {
      silence_ = SilentAc3Frame(layout, plan.bitRate);
    } catch (...) {
      av_channel_layout_uninit(&layout);
      throw;
    }
    av_channel_layout_uninit(&layout);
    bitRate_ = plan.bitRate;
    parser_.reset(av_parser_init(AV_CODEC_ID_AC3));
    parserContext_.reset(avcodec_alloc_context3(nullptr));
    if (!parser_ || !parserContext_) throw std::bad_alloc();
  }

  void OnPacket(AVPacket* packet) override {
    const uint8_t* data = packet->data;
    int size = packet->size;
    int64_t pts = packet->pts;
    while (size > 0) {
      uint8_t* frame = nullptr;
      int frameSize = 0;
      const int used = av_parser_parse2(parser_.get(), parserContext_.get(), &frame, &frameSize, data, size, pts,
                                        packet->dts, packet->pos);
      if (used < 0) return;
      data += used;
      size -= used;
      pts = AV_NOPTS_VALUE;
      if (frameSize > 0) Take(frame, static_cast<size_t>(frameSize), parser_->pts);
      if (used == 0 && frameSize == 0) break;
    }
  }

  void SetVideoStart(int64_t ticks) override {
    videoStart_ = ticks;
    if (firstTicks_ == AV_NOPTS_VALUE) return;
    Align();
  }

  void Finish(int64_t durationTicks) override {
    uint8_t* frame = nullptr;
    int frameSize = 0;
    av_parser_parse2(parser_.get(), parserContext_.get(), &frame, &frameSize, nullptr, 0, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    if (frameSize > 0) Take(frame, static_cast<size_t>(frameSize), parser_->pts);
    if (!aligned_) {
      // No frame at all: silence from the first picture.
      firstTicks_ = videoStart_;
      Align();
    }
    const int64_t needed =
        std::max<int64_t>(1, (durationTicks - info.startOffsetTicks + kAc3FrameTicks - 1) / kAc3FrameTicks);
    while (file_.frames() < needed) file_.WriteFrame(silence_.data(), silence_.size());
    file_.CloseAt(needed);
  }

 private:
  struct ParserCloser {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
  };

  void Take(const uint8_t* frame, size_t size, int64_t pts) {
    // A frame that is not whole, or not of the stream's rate, is heard as
    // silence in its place.
    const bool sound = Ac3FrameBitRate(frame, size) == bitRate_;
    if (firstTicks_ == AV_NOPTS_VALUE) {
      if (pts == AV_NOPTS_VALUE) return;  // no time to place it by yet
      firstTicks_ = av_rescale_q(pts, stream_->time_base, kTicks);
    }
    std::vector<uint8_t> bytes = sound ? std::vector<uint8_t>(frame, frame + size) : silence_;
    if (!aligned_) {
      pending_.push_back(std::move(bytes));
      if (videoStart_ != AV_NOPTS_VALUE) Align();
      return;
    }
    Write(bytes);
  }

  void Align() {
    const int64_t offset = firstTicks_ - videoStart_;
    const int64_t whole = static_cast<int64_t>(std::llround(static_cast<double>(offset) / kAc3FrameTicks));
    info.startOffsetTicks = offset - whole * kAc3FrameTicks;
    toDrop_ = whole < 0 ? -whole : 0;
    for (int64_t i = 0; i < whole; ++i) file_.WriteFrame(silence_.data(), silence_.size());
    aligned_ = true;
    for (const std::vector<uint8_t>& bytes : pending_) Write(bytes);
    pending_.clear();
  }

  void Write(const std::vector<uint8_t>& bytes) {
    if (toDrop_ > 0) {
      --toDrop_;
      return;
    }
    file_.WriteFrame(bytes.data(), bytes.size());
  }

  const FilmInput& input_;
  AVStream* stream_;
  Ac3File file_;
  std::vector<uint8_t> silence_;
  int bitRate_ = 0;
  std::unique_ptr<AVCodecParserContext, ParserCloser> parser_;
  CodecHandle parserContext_;
  int64_t firstTicks_ = AV_NOPTS_VALUE;
  int64_t videoStart_ = AV_NOPTS_VALUE;
  bool aligned_ = false;
  int64_t toDrop_ = 0;
  std::deque<std::vector<uint8_t>> pending_;
};

// Any other audio: decoded, resampled to 48 kHz in the plan's layout, cut or
// padded with silence so that its first sample plays with the first picture,
// and encoded as AC-3.
class EncodedTrack : public AudioTrack {
 public:
  EncodedTrack(const FilmInput& input, const AudioFacts& facts, const AudioPlan& plan, const std::string& path)
      : input_(input), stream_(input.format()->streams[facts.streamIndex]), file_(path), plan_(plan) {
    decoder_ = input.OpenDecoder(facts.streamIndex, 1);
    if (av_channel_layout_from_string(&layout_, plan.layout.c_str()) < 0) {
      throw FilmFailure(kCannotConvertFilm, "ac3: layout " + plan.layout);
    }
    encoder_ = OpenAc3Encoder(layout_, plan.bitRate);
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, layout_.nb_channels, kAc3FrameSamples * 4));
    if (!fifo_) throw std::bad_alloc();
    decoded_ = NewFrame();
    filtered_ = NewFrame();
    packet_ = NewPacket();
    // The encoder's first samples are its own padding: the stream starts
    // that much before the picture, so the film's first sample plays with it.
    info.startOffsetTicks = -av_rescale(encoder_->initial_padding, 90000, kAudioSampleRate);
  }
  ~EncodedTrack() override { av_channel_layout_uninit(&layout_); }

  void OnPacket(AVPacket* packet) override {
    // A damaged packet is skipped; the rest of the stream still plays.
    if (avcodec_send_packet(decoder_.get(), packet) < 0) return;
    DrainDecoder();
  }

  void SetVideoStart(int64_t ticks) override {
    videoStart_ = ticks;
    if (firstTicks_ != AV_NOPTS_VALUE) Align();
  }

  void Finish(int64_t durationTicks) override {
    avcodec_send_packet(decoder_.get(), nullptr);
    DrainDecoder();
    if (chain_) {
      chain_->Push(nullptr, input_.path());
      DrainChain();
    }
    if (!aligned_) {
      firstTicks_ = videoStart_;
      Align();
    }
    const int64_t needed = av_rescale_rnd(durationTicks, kAudioSampleRate, 90000, AV_ROUND_UP);
    const int64_t have = sent_ + av_audio_fifo_size(fifo_.get());
    if (have < needed) AddSilence(needed - have);
    while (sent_ < needed) {
      const int64_t left = needed - sent_;
      const int count = static_cast<int>(std::min<int64_t>(left, kAc3FrameSamples));
      if (av_audio_fifo_size(fifo_.get()) < count) AddSilence(count - av_audio_fifo_size(fifo_.get()));
      SendFrame(count);
    }
    RequireCodec(avcodec_send_frame(encoder_.get(), nullptr), "ac3");
    DrainEncoder();
    file_.CloseAt(file_.frames());
  }

 private:
  void DrainDecoder() {
    for (;;) {
      const int result = avcodec_receive_frame(decoder_.get(), decoded_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) return;  // a damaged frame: skipped
      decoded_->pts = decoded_->best_effort_timestamp;
      if (!chain_) {
        std::string filters = "aresample=" + std::to_string(kAudioSampleRate) +
                              ":async=1,aformat=sample_fmts=fltp:channel_layouts=" + plan_.layout;
        chain_ = std::make_unique<FilterChain>(FilterChain::ForAudio(*decoded_, stream_->time_base, filters));
      }
      chain_->Push(decoded_.get(), input_.path());
      av_frame_unref(decoded_.get());
      DrainChain();
    }
  }

  void DrainChain() {
    while (chain_->Pull(filtered_.get(), input_.path())) {
      if (firstTicks_ == AV_NOPTS_VALUE && filtered_->pts != AV_NOPTS_VALUE) {
        firstTicks_ = av_rescale_q(filtered_->pts, chain_->outputTimeBase(), kTicks);
        if (videoStart_ != AV_NOPTS_VALUE) Align();
      }
      if (firstTicks_ != AV_NOPTS_VALUE) {
        Append(filtered_.get());
      }
      av_frame_unref(filtered_.get());
    }
  }

  void Append(AVFrame* frame) {
    int offset = 0;
    int count = frame->nb_samples;
    if (aligned_ && toDrop_ > 0) {
      const int drop = static_cast<int>(std::min<int64_t>(toDrop_, count));
      toDrop_ -= drop;
      offset = drop;
      count -= drop;
    }
    if (count <= 0) return;
    std::vector<void*> planes(static_cast<size_t>(layout_.nb_channels));
    for (int c = 0; c < layout_.nb_channels; ++c) {
      planes[static_cast<size_t>(c)] = reinterpret_cast<float*>(frame->extended_data[c]) + offset;
    }
    if (av_audio_fifo_write(fifo_.get(), planes.data(), count) < count) throw std::bad_alloc();
    if (aligned_) SendWholeFrames();
  }

  void Align() {
    if (aligned_) return;
    aligned_ = true;
    const int64_t offsetSamples = av_rescale(firstTicks_ - videoStart_, kAudioSampleRate, 90000);
    if (offsetSamples > 0) {
      // Silence before what was kept so far.
      FifoHandle kept(fifo_.release());
      fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, layout_.nb_channels, kAc3FrameSamples * 4));
      if (!fifo_) throw std::bad_alloc();
      AddSilence(offsetSamples);
      const int size = av_audio_fifo_size(kept.get());
      if (size > 0) {
        FrameHandle moved = SilentFrame(layout_, size);
        av_audio_fifo_read(kept.get(), reinterpret_cast<void**>(moved->extended_data), size);
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(moved->extended_data), size);
      }
    } else if (offsetSamples < 0) {
      const int64_t drop = std::min<int64_t>(-offsetSamples, av_audio_fifo_size(fifo_.get()));
      av_audio_fifo_drain(fifo_.get(), static_cast<int>(drop));
      toDrop_ = -offsetSamples - drop;
    }
    SendWholeFrames();
  }

  void AddSilence(int64_t samples) {
    while (samples > 0) {
      const int count = static_cast<int>(std::min<int64_t>(samples, kAc3FrameSamples));
      FrameHandle silence = SilentFrame(layout_, count);
      if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(silence->extended_data), count) < count) {
        throw std::bad_alloc();
      }
      samples -= count;
    }
  }

  void SendWholeFrames() {
    while (av_audio_fifo_size(fifo_.get()) >= kAc3FrameSamples) SendFrame(kAc3FrameSamples);
  }

  // count samples from the FIFO as one encoder frame (a short last one is
  // filled with silence by the encoder's frame size).
  void SendFrame(int count) {
    FrameHandle frame = SilentFrame(layout_, kAc3FrameSamples);
    av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->extended_data), count);
    frame->pts = sent_;
    sent_ += count;
    RequireCodec(avcodec_send_frame(encoder_.get(), frame.get()), "ac3");
    DrainEncoder();
  }

  void DrainEncoder() {
    for (;;) {
      const int result = avcodec_receive_packet(encoder_.get(), packet_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      RequireCodec(result, "ac3");
      file_.WriteFrame(packet_->data, static_cast<size_t>(packet_->size));
      av_packet_unref(packet_.get());
    }
  }

  const FilmInput& input_;
  AVStream* stream_;
  Ac3File file_;
  AudioPlan plan_;
  AVChannelLayout layout_ = {};
  CodecHandle decoder_;
  CodecHandle encoder_;
  std::unique_ptr<FilterChain> chain_;
  FifoHandle fifo_;
  FrameHandle decoded_;
  FrameHandle filtered_;
  PacketHandle packet_;
  int64_t firstTicks_ = AV_NOPTS_VALUE;
  int64_t videoStart_ = AV_NOPTS_VALUE;
  bool aligned_ = false;
  int64_t toDrop_ = 0;
  int64_t sent_ = 0;
};

std::unique_ptr<AudioTrack> MakeTrack(const FilmInput& input, const AudioFacts& facts, const std::string& path) {
  const AVCodecParameters* parameters = input.format()->streams[facts.streamIndex]->codecpar;
  const bool lfe = av_channel_layout_index_from_channel(&parameters->ch_layout, AV_CHAN_LOW_FREQUENCY) >= 0;
  AudioPlan plan = PlanAudio(facts.codec, facts.sampleRate, facts.bitRate, facts.channels, lfe);
  std::unique_ptr<AudioTrack> track;
  if (plan.passThrough) {
    try {
      track = std::make_unique<PassThroughTrack>(input, facts, plan, path);
    } catch (const FilmFailure&) {
      // A layout the encoder cannot make silence in: encode the stream instead.
      plan = PlanAudio("", facts.sampleRate, facts.bitRate, facts.channels, lfe);
    }
  }
  if (!track) track = std::make_unique<EncodedTrack>(input, facts, plan, path);
  track->info.file = std::filesystem::path(path).filename().string();
  track->info.coding = film::AudioCoding::Ac3;
  track->info.channels = plan.channels;
  track->info.lfe = plan.lfe;
  track->info.sampleRate = kAudioSampleRate;
  track->info.bitRate = plan.bitRate;
  track->info.language = TwoLetterLanguage(facts.language);
  return track;
}

// ---------------------------------------------------------------- the title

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

film::TitleStreams Manifest(const VideoEncoder& encoder, film::DisplayAspect aspect, int64_t averageRate,
                            int64_t peakRate, int64_t frames) {
  film::TitleStreams title;
  title.video.file = "video.m2v";
  title.video.aspect = aspect;
  title.video.bitRate = averageRate;
  title.video.maxBitRate = peakRate;
  title.video.frameCount = encoder.file().pictures();
  title.video.fieldCount = 2 * encoder.file().pictures();
  title.durationTicks = frames * film::kTicksPerFrame;
  return title;
}

void WriteManifest(const std::string& folder, const film::TitleStreams& title) {
  std::string error;
  if (!film::WriteTitleStreams(FileIn(folder, "title.json"), title, error)) {
    throw FilmFailure(kCannotWriteOutput, error);
  }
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

film::TitleStreams EncodeFilm(const TitleRequest& request, const ProgressSink& progress) {
  const TimeBudget budget(request.budgetSeconds);
  const FilmInput input(request.filmPath, budget);
  AVFormatContext* format = input.format();
  const int videoIndex = input.video().streamIndex;
  CodecHandle decoder = input.OpenDecoder(videoIndex, kVideoThreads);

  std::vector<std::unique_ptr<AudioTrack>> tracks;
  std::vector<int> trackOfStream(format->nb_streams, -1);
  std::vector<int> audioRates;
  for (const AudioFacts& facts : input.audio()) {
    if (static_cast<int>(tracks.size()) == film::kMaxAudioStreams) break;
    const std::string name = "audio_" + std::to_string(tracks.size()) + ".ac3";
    trackOfStream[static_cast<size_t>(facts.streamIndex)] = static_cast<int>(tracks.size());
    tracks.push_back(MakeTrack(input, facts, FileIn(request.outFolder, name)));
    audioRates.push_back(tracks.back()->info.bitRate);
  }
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != videoIndex && trackOfStream[i] < 0) format->streams[i]->discard = AVDISCARD_ALL;
  }

  const int64_t peakRate = request.maxBitRate > 0 ? request.maxBitRate : PeakVideoRate(audioRates);
  const int64_t averageRate =
      std::min(request.videoBitRate > 0 ? request.videoBitRate : kDefaultVideoBitRate, peakRate);
  GopCadence cadence(ChapterFramesFor(request.chapterTicks, 0));
  ProgressReport report(progress, input.durationTicks() / film::kTicksPerFrame);

  const AVStream* videoStream = input.videoStream();
  std::unique_ptr<FilterChain> chain;
  std::unique_ptr<VideoEncoder> encoder;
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
  auto drainChain = [&] {
    while (chain->Pull(filtered.get(), input.path())) {
      if (firstOutputPts == AV_NOPTS_VALUE) {
        firstOutputPts = filtered->pts;
        const int64_t videoStart = av_rescale_q(firstOutputPts, chain->outputTimeBase(), kTicks);
        for (auto& track : tracks) track->SetVideoStart(videoStart);
      }
      encoder->Encode(filtered.get(), frames, cadence.OpensGop(frames));
      ++frames;
      av_frame_unref(filtered.get());
      report.Picture(frames);
      budget.Check(input.path());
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
        chain = std::make_unique<FilterChain>(
            FilterChain::ForVideo(*decoded, videoStream->time_base, videoStream->avg_frame_rate, plan.filters));
        encoder = std::make_unique<VideoEncoder>(FileIn(request.outFolder, "video.m2v"), plan.aspect,
                                                 plan.keepInterlaced, plan.topFieldFirst, averageRate, peakRate);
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
    } else if (const int track = trackOfStream[static_cast<size_t>(packet->stream_index)]; track >= 0) {
      tracks[static_cast<size_t>(track)]->OnPacket(packet.get());
    }
    av_packet_unref(packet.get());
  }
  avcodec_send_packet(decoder.get(), nullptr);
  drainDecoder();
  if (chain) {
    chain->Close(lastEnd, input.path());
    drainChain();
  }
  if (!encoder || frames == 0) throw FilmFailure(kCannotReadFilm, input.path() + ": no picture could be decoded");
  RequireWholeFilm(input, lastEnd);
  encoder->Finish();

  film::TitleStreams title = Manifest(*encoder, aspect, averageRate, peakRate, frames);
  title.chapterFrames = ChapterFramesFor(request.chapterTicks, frames);
  for (auto& track : tracks) {
    track->Finish(title.durationTicks);
    title.audio.push_back(track->info);
  }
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
  VideoEncoder encoder(FileIn(request.outFolder, "video.m2v"), aspect, false, true, averageRate, peakRate);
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
    encoder.Encode(frame.get(), i, cadence.OpensGop(i));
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

film::TitleStreams EncodeTitle(const TitleRequest& request, const ProgressSink& progress) {
  return request.filmPath.empty() ? EncodeColour(request, progress) : EncodeFilm(request, progress);
}

}  // namespace brambling::film_codec

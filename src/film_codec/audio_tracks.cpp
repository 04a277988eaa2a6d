/*
 * Turns the film's audio streams into AC-3 files that line up with the first picture.
 * MakeTitleAudio gives each stream it takes a track and has the demuxer discard what is not used;
 * MakeAudioTrack chooses between copying the film's AC-3 frames and decoding and encoding anew.
 * Both kinds of track get packets through OnPacket, the first picture's time through SetVideoStart
 * and the title's length through Finish, which must come last. Sound that arrives early is held
 * until the first audio time and the picture's time are both known, because only then can silence
 * be added or sound dropped.
 */
#include "film_codec/audio_tracks.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "film_codec/elementary_files.h"
#include "film_codec/film_failure.h"
#include "film_codec/filter_chain.h"
#include "film_codec/language_codes.h"
#include "film_codec/title_plan.h"

namespace brambling::film_codec {

namespace {

constexpr AVRational kTicks = {1, 90000};
// Ten seconds, allowed on top of the film's length when the silence before a stream's sound is
// capped.
constexpr int64_t kJumpTicks = 10 * 90000;
// How much silence may stand before a stream's sound in a film of no known
// length.
constexpr int64_t kMaxUnknownLengthTicks = int64_t{3600} * 90000;

// A new buffer on each call, so the encoder may keep a reference to one frame while the next is
// being filled. The layout is copied and the caller still owns its own.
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

// One unit of the time base is one sample, so the pts of a frame sent to this encoder is a running
// sample count.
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

}  // namespace

// The encoder may hold back its output, so up to three silent frames are sent until a packet
// appears, and the first packet is the result. Throws FilmFailure when the encoder does not open
// or gives nothing.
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

namespace {

// AC-3 frames as the film has them, aligned to the first picture by whole
// frames of silence added or frames left out; the rest of the offset is the
// stream's start offset.
class PassThroughTrack : public AudioTrack {
 public:
  PassThroughTrack(const FilmInput& input, const AudioFacts& facts, const AudioPlan& plan, const std::string& path)
      : input_(input), stream_(input.format()->streams[facts.streamIndex]), file_(path) {
    AVChannelLayout layout = {};
    av_channel_layout_copy(&layout, &stream_->codecpar->ch_layout);
    // An unspecified layout has a channel count but no positions, so the usual layout for that
    // count takes its place before the encoder sees it.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_uninit(&layout);
      av_channel_layout_default(&layout, facts.channels);
    }
    // The layout is a plain C struct with no destructor, so it has to be released on the failing
    // path as well. The FilmFailure passed on here is what makes MakeAudioTrack turn to encoding.
    try {
      // Made at the stream's own bit rate, so that silence can stand among the film's frames as
      // one of them.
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

  // Packets need not match AC-3 frames: the parser keeps a partial frame for the next packet, and
  // one packet may yield several frames or none. A parser error gives up only the rest of this
  // packet.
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
      // The packet's time belongs to the first frame that begins in it; passed again, it would be
      // stamped on later frames too.
      pts = AV_NOPTS_VALUE;
      if (frameSize > 0) Take(frame, static_cast<size_t>(frameSize), parser_->pts);
      // Ends the loop when the parser neither takes bytes nor returns a frame, which would
      // otherwise repeat forever.
      if (used == 0 && frameSize == 0) break;
    }
  }

  void SetVideoStart(int64_t ticks) override {
    videoStart_ = ticks;
    // No timed frame has come yet, so Take aligns once one does.
    if (firstTicks_ == AV_NOPTS_VALUE) return;
    Align();
  }

  void Finish(int64_t durationTicks) override {
    uint8_t* frame = nullptr;
    int frameSize = 0;
    // Empty input makes the parser release the last frame, which it holds until it knows that
    // frame is complete.
    av_parser_parse2(parser_.get(), parserContext_.get(), &frame, &frameSize, nullptr, 0, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    if (frameSize > 0) Take(frame, static_cast<size_t>(frameSize), parser_->pts);
    if (!aligned_) {
      // No frame at all: silence from the first picture.
      firstTicks_ = videoStart_;
      Align();
    }
    // Rounded up so that sound covers the last picture, and at least one frame. An AC-3 frame is
    // 1,536 samples, 2,880 ticks at 48 kHz: a title of 90,000 ticks at offset 0 is 31.25 frames
    // and needs 32, while a start offset of 720 leaves exactly 31.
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
    // The first frame with a time anchors the stream. Later ones are placed by count alone, one
    // frame after another, which is why a bad frame must be replaced by silence and not left out.
    if (firstTicks_ == AV_NOPTS_VALUE) {
      if (pts == AV_NOPTS_VALUE) return;  // no time to place it by yet
      firstTicks_ = av_rescale_q(pts, stream_->time_base, kTicks);
    }
    std::vector<uint8_t> bytes = sound ? std::vector<uint8_t>(frame, frame + size) : silence_;
    // Held back because Align may still have to drop it or put silence ahead of it. It joins the
    // queue before Align runs, so Align writes it along with the rest.
    if (!aligned_) {
      pending_.push_back(std::move(bytes));
      if (videoStart_ != AV_NOPTS_VALUE) Align();
      return;
    }
    Write(bytes);
  }

  // Splits the offset into whole frames and a remainder of at most half a frame. Sound 7,000 ticks
  // late is 2.43 frames: two silent frames are written and the start offset is 1,240. Sound 4,000
  // ticks early is -1.39 frames: one frame is dropped and the offset is -1,120.
  void Align() {
    const int64_t offset = firstTicks_ - videoStart_;
    const int64_t whole = static_cast<int64_t>(std::llround(static_cast<double>(offset) / kAc3FrameTicks));
    info.startOffsetTicks = offset - whole * kAc3FrameTicks;
    toDrop_ = whole < 0 ? -whole : 0;
    for (int64_t i = 0; i < whole; ++i) file_.WriteFrame(silence_.data(), silence_.size());
    aligned_ = true;
    // Written after the silence and through Write, so that the frames to drop are taken from the
    // oldest held ones first; any still owed come off the frames that follow.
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
  // In 90 kHz ticks, as is videoStart_; AV_NOPTS_VALUE means not known yet.
  int64_t firstTicks_ = AV_NOPTS_VALUE;
  int64_t videoStart_ = AV_NOPTS_VALUE;
  bool aligned_ = false;
  // Whole AC-3 frames still to leave out at the start.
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
    // Room for four frames to begin with; the FIFO grows by itself when more is written before
    // alignment.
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
    // Emptied after each packet, so that the decoder has room to accept the next.
    DrainDecoder();
  }

  void SetVideoStart(int64_t ticks) override {
    videoStart_ = ticks;
    if (firstTicks_ != AV_NOPTS_VALUE) Align();
  }

  // Flushes the stages in the order the sound passes them: decoder, filter chain, FIFO, encoder.
  // Flushing a later one first would lose what the earlier ones still hold.
  void Finish(int64_t durationTicks) override {
    avcodec_send_packet(decoder_.get(), nullptr);
    DrainDecoder();
    // There is no chain when not one frame was decoded; the track is then all silence.
    if (chain_) {
      chain_->Push(nullptr, input_.path());
      DrainChain();
    }
    if (!aligned_) {
      firstTicks_ = videoStart_;
      Align();
    }
    // In samples, rounded up: 3,003 ticks are 1,601.6 samples and become 1,602.
    const int64_t needed = av_rescale_rnd(durationTicks, kAudioSampleRate, 90000, AV_ROUND_UP);
    const int64_t have = sent_ + owedSilence_ + av_audio_fifo_size(fifo_.get());
    if (have < needed) owedSilence_ += needed - have;
    while (sent_ < needed) SendFrame(static_cast<int>(std::min<int64_t>(needed - sent_, kAc3FrameSamples)));
    // A null frame tells the encoder that no more will come, so it gives out the packets it was
    // holding.
    RequireCodec(avcodec_send_frame(encoder_.get(), nullptr), "ac3");
    DrainEncoder();
    // The frames that begin before the title ends (the encoder's own padding
    // first): audio longer than the pictures is cut there.
    file_.CloseAt((needed + encoder_->initial_padding + kAc3FrameSamples - 1) / kAc3FrameSamples);
  }

 private:
  void DrainDecoder() {
    for (;;) {
      const int result = avcodec_receive_frame(decoder_.get(), decoded_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) return;  // a damaged frame: skipped
      // The decoder's best estimate stands in where a frame has no usable time of its own.
      decoded_->pts = decoded_->best_effort_timestamp;
      // Built from the first decoded frame, whose real format is known only now. async=1 has the
      // resampler fill gaps and trim overlaps to follow the timestamps, without stretching, so
      // that counting samples from the first one stays in step with the film.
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
      // Samples that come before any known time are not kept, as there is nothing to place them
      // by. Align runs before this frame is appended, so the drop count it sets already applies to
      // the frame.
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
    // Before alignment the frame is stored whole, as the amount to drop is not known; Align then
    // drains it from the FIFO.
    if (aligned_ && toDrop_ > 0) {
      const int drop = static_cast<int>(std::min<int64_t>(toDrop_, count));
      toDrop_ -= drop;
      offset = drop;
      count -= drop;
    }
    if (count <= 0) return;
    std::vector<void*> planes(static_cast<size_t>(layout_.nb_channels));
    for (int c = 0; c < layout_.nb_channels; ++c) {
      // The samples are planar floats, one plane per channel, so skipping samples is plain pointer
      // arithmetic in each plane.
      planes[static_cast<size_t>(c)] = reinterpret_cast<float*>(frame->extended_data[c]) + offset;
    }
    if (av_audio_fifo_write(fifo_.get(), planes.data(), count) < count) throw std::bad_alloc();
    if (aligned_) SendWholeFrames();
  }

  // Sound 9,000 ticks late owes 4,800 samples of silence. Sound 9,000 ticks early loses 4,800: if
  // the FIFO holds 3,000, those are drained and toDrop_ keeps 1,800 for Append to take off the
  // next frames.
  void Align() {
    // A second call would owe the silence or drop the samples twice.
    if (aligned_) return;
    aligned_ = true;
    const int64_t offsetSamples = av_rescale(firstTicks_ - videoStart_, kAudioSampleRate, 90000);
    if (offsetSamples > 0) {
      // Silence before what was kept so far, owed and sent frame by frame;
      // never more than the film is long (a broken time cannot make hours).
      const int64_t length = input_.durationTicks() > 0 ? input_.durationTicks() : kMaxUnknownLengthTicks;
      // For a film of 60 seconds the silence is capped at 70.
      owedSilence_ = std::min(offsetSamples, av_rescale(length + kJumpTicks, kAudioSampleRate, 90000));
    } else if (offsetSamples < 0) {
      const int64_t drop = std::min<int64_t>(-offsetSamples, av_audio_fifo_size(fifo_.get()));
      av_audio_fifo_drain(fifo_.get(), static_cast<int>(drop));
      toDrop_ = -offsetSamples - drop;
    }
    SendWholeFrames();
  }

  // Whole frames while a frame of the film's samples waits (owed silence
  // first, made as it is sent: never a buffer of it).
  void SendWholeFrames() {
    while (av_audio_fifo_size(fifo_.get()) >= kAc3FrameSamples) SendFrame(kAc3FrameSamples);
  }

  // count samples as one encoder frame: owed silence, then the FIFO's
  // samples (a short frame is filled with silence).
  void SendFrame(int count) {
    // Starts as a full frame of silence, so only the FIFO's samples need copying and whatever they
    // do not reach stays silent.
    FrameHandle frame = SilentFrame(layout_, kAc3FrameSamples);
    // With 4,800 samples owed, three frames are wholly silent; the fourth has 192 silent samples
    // and then 1,344 from the FIFO.
    const int silent = static_cast<int>(std::min<int64_t>(owedSilence_, count));
    owedSilence_ -= silent;
    const int fromFifo = std::min(count - silent, av_audio_fifo_size(fifo_.get()));
    if (fromFifo > 0) {
      std::vector<void*> planes(static_cast<size_t>(layout_.nb_channels));
      for (int c = 0; c < layout_.nb_channels; ++c) {
        planes[static_cast<size_t>(c)] = reinterpret_cast<float*>(frame->extended_data[c]) + silent;
      }
      av_audio_fifo_read(fifo_.get(), planes.data(), fromFifo);
    }
    frame->pts = sent_;
    // Advances by the samples asked for, not by the frame's size, so that a short last frame
    // brings sent_ exactly to the needed length.
    sent_ += count;
    RequireCodec(avcodec_send_frame(encoder_.get(), frame.get()), "ac3");
    DrainEncoder();
  }

  // Runs after each frame sent and once more after the flush. EAGAIN means the encoder wants more
  // input, EOF that it is empty; any other error fails the track.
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
  // Counted in samples here, unlike the whole frames of PassThroughTrack.
  int64_t toDrop_ = 0;
  // Silence not yet sent, kept as a number so that a long gap takes no memory.
  int64_t owedSilence_ = 0;
  // Samples handed to the encoder, silence included and its own padding not; also the next frame's
  // pts.
  int64_t sent_ = 0;
};

}  // namespace

// The track is built first and its info filled in afterwards from the plan that was really used,
// which differs from the first one when copying was refused. startOffsetTicks is left alone,
// because the track sets that itself.
std::unique_ptr<AudioTrack> MakeAudioTrack(const FilmInput& input, const AudioFacts& facts, const std::string& path) {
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
  // Only the file name, without its folder, so that it resolves against the folder of the manifest
  // that lists it.
  track->info.file = std::filesystem::path(path).filename().string();
  track->info.coding = film::AudioCoding::Ac3;
  track->info.channels = plan.channels;
  track->info.lfe = plan.lfe;
  track->info.sampleRate = kAudioSampleRate;
  track->info.bitRate = plan.bitRate;
  track->info.language = TwoLetterLanguage(facts.language);
  return track;
}

// Streams 0 video, 1 audio, 2 subtitles and 3 audio give trackOfStream -1, 0, -1, 1, and stream 2
// is discarded. A stream's position in tracks is also its number in the default file name.
TitleAudio MakeTitleAudio(const FilmInput& input, const std::string& outFolder, const SpecialTrack& special) {
  AVFormatContext* format = input.format();
  TitleAudio audio;
  audio.trackOfStream.assign(format->nb_streams, -1);
  for (const AudioFacts& facts : input.audio()) {
    // Audio streams past the limit keep -1 and so are discarded below.
    if (static_cast<int>(audio.tracks.size()) == film::kMaxAudioStreams) break;
    const std::string name = "audio_" + std::to_string(audio.tracks.size()) + ".ac3";
    audio.trackOfStream[static_cast<size_t>(facts.streamIndex)] = static_cast<int>(audio.tracks.size());
    std::unique_ptr<AudioTrack> track;
    // The caller's own maker, if there is one, is asked first; a null answer means the ordinary
    // track is made.
    if (special) track = special(facts, static_cast<int>(audio.tracks.size()), outFolder);
    if (!track) track = MakeAudioTrack(input, facts, (std::filesystem::path(outFolder) / name).string());
    audio.tracks.push_back(std::move(track));
    audio.bitRates.push_back(audio.tracks.back()->info.bitRate);
  }
  // Runs after the tracks are chosen, since -1 now marks a stream nobody reads. The video has no
  // track either and has to be spared by its index.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != input.video().streamIndex && audio.trackOfStream[i] < 0)
      format->streams[i]->discard = AVDISCARD_ALL;
  }
  return audio;
}

}  // namespace brambling::film_codec

#include "film_codec/film_input.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <numeric>
#include <system_error>

extern "C" {
#include <libavutil/avutil.h>
}

namespace brambling::film_codec {

namespace {

constexpr int64_t kProbeSize = 10'000'000;        // bytes read to find the streams
constexpr int64_t kAnalyzeDuration = 10'000'000;  // microseconds of the film analysed

Ratio Reduced(int64_t num, int64_t den) {
  if (num <= 0 || den <= 0) return {};
  int reducedNum = 0;
  int reducedDen = 0;
  av_reduce(&reducedNum, &reducedDen, num, den, 1 << 30);
  return {reducedNum, reducedDen};
}

bool IsInterlacedOrder(AVFieldOrder order) {
  return order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB || order == AV_FIELD_BT;
}

std::string LanguageTag(const AVStream* stream) {
  const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "language", nullptr, 0);
  return entry && entry->value ? entry->value : "";
}

}  // namespace

FilmInput::FilmInput(const std::string& hostPath, const TimeBudget& budget) : path_(hostPath) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(hostPath, error);
  if (!std::filesystem::exists(status)) throw FilmFailure(kCannotOpenFilm, ReasonOf(hostPath, AVERROR(ENOENT)));
  if (std::filesystem::is_directory(status)) throw FilmFailure(kCannotOpenFilm, ReasonOf(hostPath, AVERROR(EISDIR)));

  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) throw std::bad_alloc();
  raw->interrupt_callback = {&TimeBudget::Interrupt, const_cast<TimeBudget*>(&budget)};
  raw->probesize = kProbeSize;
  raw->max_analyze_duration = kAnalyzeDuration;
  // Only files: a film never names another protocol or file to open.
  raw->protocol_whitelist = av_strdup("file");
  int result = avformat_open_input(&raw, hostPath.c_str(), nullptr, nullptr);
  if (result < 0) {
    budget.Check(hostPath);
    throw FilmFailure(kCannotOpenFilm, ReasonOf(hostPath, result));
  }
  format_.reset(raw);
  result = avformat_find_stream_info(raw, nullptr);
  budget.Check(hostPath);
  if (result < 0) throw FilmFailure(kCannotReadFilm, ReasonOf(hostPath, result));

  const int videoIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoIndex < 0 || (raw->streams[videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    throw FilmFailure(kNoVideoInFilm, hostPath + ": no video stream");
  }
  const AVStream* stream = raw->streams[videoIndex];
  const AVCodecParameters* parameters = stream->codecpar;
  video_.streamIndex = videoIndex;
  video_.codec = avcodec_get_name(parameters->codec_id);
  video_.width = parameters->width;
  video_.height = parameters->height;
  if (video_.width <= 0 || video_.height <= 0 || video_.width > kMaxPictureSide || video_.height > kMaxPictureSide) {
    throw FilmFailure(kCannotReadFilm, hostPath + ": picture size " + std::to_string(video_.width) + " x " +
                                           std::to_string(video_.height) + " out of range");
  }
  AVRational rate = stream->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
  video_.frameRate = Reduced(rate.num, rate.den);
  video_.interlaced = IsInterlacedOrder(parameters->field_order);
  video_.topFieldFirst = parameters->field_order == AV_FIELD_TT || parameters->field_order == AV_FIELD_TB;
  AVRational sample = av_guess_sample_aspect_ratio(raw, const_cast<AVStream*>(stream), nullptr);
  if (sample.num <= 0 || sample.den <= 0) sample = {1, 1};
  video_.sampleAspect = Reduced(sample.num, sample.den);
  video_.displayAspect = Reduced(int64_t{video_.width} * sample.num, int64_t{video_.height} * sample.den);
  video_.profile = parameters->profile;
  video_.level = parameters->level;

  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* candidate = raw->streams[i];
    if (candidate->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (candidate->codecpar->sample_rate <= 0 || candidate->codecpar->ch_layout.nb_channels <= 0) continue;
    AudioFacts audio;
    audio.streamIndex = static_cast<int>(i);
    audio.codec = avcodec_get_name(candidate->codecpar->codec_id);
    audio.channels = candidate->codecpar->ch_layout.nb_channels;
    audio.sampleRate = candidate->codecpar->sample_rate;
    audio.bitRate = candidate->codecpar->bit_rate;
    audio.language = LanguageTag(candidate);
    audio_.push_back(std::move(audio));
  }

  if (raw->duration > 0 && raw->duration != AV_NOPTS_VALUE) {
    durationTicks_ = av_rescale(raw->duration, 90000, AV_TIME_BASE);
  } else if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE) {
    durationTicks_ = av_rescale_q(stream->duration, stream->time_base, {1, 90000});
  }
}

bool FilmInput::dvdReady() const {
  // A film on a DVD shown by soft pulldown (repeat_first_field) averages
  // less than 29.97 pictures a second; its fields still come at 59.94.
  const AVRational fieldRate = videoStream()->r_frame_rate;
  const bool ntsc = (video_.frameRate.num == 30000 && video_.frameRate.den == 1001) ||
                    (fieldRate.num == 60000 && fieldRate.den == 1001);
  const bool video = video_.codec == "mpeg2video" && video_.width == 720 && video_.height == 480 && ntsc &&
                     video_.profile == FF_PROFILE_MPEG2_MAIN && video_.level == 8;
  if (!video) return false;
  for (const AudioFacts& audio : audio_) {
    const bool coding = audio.codec == "ac3" || audio.codec == "pcm_dvd";
    if (!coding || audio.sampleRate != 48000) return false;
  }
  return true;
}

CodecHandle FilmInput::OpenDecoder(int streamIndex, int threads) const {
  const AVStream* stream = format_->streams[streamIndex];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) {
    throw FilmFailure(kCannotReadFilm,
                      path_ + ": no decoder for " + std::string(avcodec_get_name(stream->codecpar->codec_id)));
  }
  CodecHandle context(avcodec_alloc_context3(decoder));
  if (!context) throw std::bad_alloc();
  int result = avcodec_parameters_to_context(context.get(), stream->codecpar);
  if (result < 0) throw FilmFailure(kCannotReadFilm, ReasonOf(path_, result));
  context->pkt_timebase = stream->time_base;
  context->thread_count = threads;
  result = avcodec_open2(context.get(), decoder, nullptr);
  if (result < 0) throw FilmFailure(kCannotReadFilm, ReasonOf(path_, result));
  return context;
}

void RequireFirstPicture(const FilmInput& input, const TimeBudget& budget) {
  const int videoIndex = input.video().streamIndex;
  CodecHandle decoder = input.OpenDecoder(videoIndex, 1);
  PacketHandle packet = NewPacket();
  FrameHandle frame = NewFrame();
  bool reading = true;
  for (;;) {
    budget.Check(input.path());
    if (reading) {
      const int result = av_read_frame(input.format(), packet.get());
      if (result == AVERROR_EOF) {
        reading = false;
        avcodec_send_packet(decoder.get(), nullptr);
      } else if (result < 0) {
        budget.Check(input.path());
        throw FilmFailure(kCannotReadFilm, ReasonOf(input.path(), result));
      } else {
        if (packet->stream_index == videoIndex) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
      }
    }
    const int result = avcodec_receive_frame(decoder.get(), frame.get());
    if (result == 0) return;
    if (result == AVERROR_EOF || (!reading && result == AVERROR(EAGAIN))) {
      throw FilmFailure(kCannotReadFilm, input.path() + ": no picture could be decoded");
    }
  }
}

std::string ProbeJson(const FilmInput& input) {
  using Json = nlohmann::json;
  const VideoFacts& video = input.video();
  Json audio = Json::array();
  for (const AudioFacts& stream : input.audio()) {
    audio.push_back({{"index", stream.streamIndex},
                     {"codec", stream.codec},
                     {"channels", stream.channels},
                     {"sample_rate", stream.sampleRate},
                     {"bit_rate", stream.bitRate},
                     {"language", stream.language}});
  }
  const Json root = {
      {"file", input.path()},
      {"duration_ticks", input.durationTicks()},
      {"video",
       {{"codec", video.codec},
        {"width", video.width},
        {"height", video.height},
        {"frame_rate", {video.frameRate.num, video.frameRate.den}},
        {"interlaced", video.interlaced},
        {"top_field_first", video.topFieldFirst},
        {"display_aspect", {video.displayAspect.num, video.displayAspect.den}}}},
      {"audio", audio},
      {"dvd_ready", input.dvdReady()},
  };
  // Names that are not valid UTF-8 are written with replacement characters.
  return root.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace brambling::film_codec

#include "film_codec/filter_chain.h"

#include <algorithm>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "film_codec/film_failure.h"

namespace brambling::film_codec {

namespace {

void Require(int result, const std::string& reasonPrefix) {
  if (result < 0) throw FilmFailure(kCannotConvertFilm, ReasonOf(reasonPrefix, result));
}

}  // namespace

FilterChain FilterChain::ForVideo(const AVFrame& first, AVRational timeBase, AVRational frameRate,
                                  const std::string& description, int threads) {
  FilterChain chain;
  chain.graph_.reset(avfilter_graph_alloc());
  if (!chain.graph_) throw std::bad_alloc();
  chain.graph_->nb_threads = std::max(1, threads);
  AVRational sample = first.sample_aspect_ratio;
  if (sample.num <= 0 || sample.den <= 0) sample = {1, 1};
  const std::string arguments =
      "video_size=" + std::to_string(first.width) + "x" + std::to_string(first.height) +
      ":pix_fmt=" + std::to_string(first.format) + ":time_base=" + std::to_string(timeBase.num) + "/" +
      std::to_string(timeBase.den) + ":pixel_aspect=" + std::to_string(sample.num) + "/" + std::to_string(sample.den) +
      (frameRate.num > 0 && frameRate.den > 0
           ? ":frame_rate=" + std::to_string(frameRate.num) + "/" + std::to_string(frameRate.den)
           : "");
  Require(avfilter_graph_create_filter(&chain.source_, avfilter_get_by_name("buffer"), "in", arguments.c_str(), nullptr,
                                       chain.graph_.get()),
          "video filter input");
  Require(avfilter_graph_create_filter(&chain.sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                       chain.graph_.get()),
          "video filter output");
  chain.Link(description, "video filters \"" + description + "\"");
  return chain;
}

FilterChain FilterChain::ForAudio(const AVFrame& first, AVRational timeBase, const std::string& description,
                                  int frameSize) {
  FilterChain chain;
  chain.graph_.reset(avfilter_graph_alloc());
  if (!chain.graph_) throw std::bad_alloc();
  chain.graph_->nb_threads = 1;
  char layout[128] = {};
  AVChannelLayout channels = {};
  if (first.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&channels, first.ch_layout.nb_channels);
  } else {
    av_channel_layout_copy(&channels, &first.ch_layout);
  }
  av_channel_layout_describe(&channels, layout, sizeof layout);
  av_channel_layout_uninit(&channels);
  const std::string arguments = "time_base=" + std::to_string(timeBase.num) + "/" + std::to_string(timeBase.den) +
                                ":sample_rate=" + std::to_string(first.sample_rate) +
                                ":sample_fmt=" + av_get_sample_fmt_name(static_cast<AVSampleFormat>(first.format)) +
                                ":channel_layout=" + layout;
  Require(avfilter_graph_create_filter(&chain.source_, avfilter_get_by_name("abuffer"), "in", arguments.c_str(),
                                       nullptr, chain.graph_.get()),
          "audio filter input");
  Require(avfilter_graph_create_filter(&chain.sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                       chain.graph_.get()),
          "audio filter output");
  chain.Link(description, "audio filters \"" + description + "\"");
  if (frameSize > 0) av_buffersink_set_frame_size(chain.sink_, static_cast<unsigned>(frameSize));
  return chain;
}

void FilterChain::Link(const std::string& description, const std::string& reasonPrefix) {
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (!outputs || !inputs) {
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    throw std::bad_alloc();
  }
  outputs->name = av_strdup("in");
  outputs->filter_ctx = source_;
  outputs->pad_idx = 0;
  outputs->next = nullptr;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = sink_;
  inputs->pad_idx = 0;
  inputs->next = nullptr;
  int result = avfilter_graph_parse_ptr(graph_.get(), description.c_str(), &inputs, &outputs, nullptr);
  avfilter_inout_free(&outputs);
  avfilter_inout_free(&inputs);
  Require(result, reasonPrefix);
  Require(avfilter_graph_config(graph_.get(), nullptr), reasonPrefix);
}

void FilterChain::Push(AVFrame* frame, const std::string& reasonPrefix) {
  Require(av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF), reasonPrefix);
}

void FilterChain::Close(int64_t endPts, const std::string& reasonPrefix) {
  Require(av_buffersrc_close(source_, endPts, AV_BUFFERSRC_FLAG_PUSH), reasonPrefix);
}

bool FilterChain::Pull(AVFrame* frame, const std::string& reasonPrefix) {
  if (ended_) return false;
  const int result = av_buffersink_get_frame(sink_, frame);
  if (result == AVERROR(EAGAIN)) return false;
  if (result == AVERROR_EOF) {
    ended_ = true;
    return false;
  }
  Require(result, reasonPrefix);
  return true;
}

AVRational FilterChain::outputTimeBase() const { return av_buffersink_get_time_base(sink_); }

}  // namespace brambling::film_codec

// A film's audio stream on its way to the disc: AC-3 frames passed through
// as they are, or the sound decoded, resampled to 48 kHz and encoded as
// AC-3; either way aligned to the title's first picture and cut or padded
// to its length.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "film_codec/av_handles.h"
#include "film_codec/film_input.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace brambling::film_codec {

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

// The track for one of the film's audio streams, written to path.
std::unique_ptr<AudioTrack> MakeAudioTrack(const FilmInput& input, const AudioFacts& facts, const std::string& path);

// The title's tracks: the film's audio streams in order (at most 8), written
// to audio_N.ac3 in outFolder; trackOfStream[i] is the track of the film's
// stream i, or -1. Every other stream but the video is discarded.
struct TitleAudio {
  std::vector<std::unique_ptr<AudioTrack>> tracks;
  std::vector<int> trackOfStream;
  std::vector<int> bitRates;
  AudioTrack* TrackOf(int streamIndex) const {
    if (streamIndex < 0 || static_cast<size_t>(streamIndex) >= trackOfStream.size()) return nullptr;
    const int track = trackOfStream[static_cast<size_t>(streamIndex)];
    return track < 0 ? nullptr : tracks[static_cast<size_t>(track)].get();
  }
};
// special, when given, may make a stream's track itself (its index among
// the title's tracks given); nullptr leaves it to MakeAudioTrack.
using SpecialTrack =
    std::function<std::unique_ptr<AudioTrack>(const AudioFacts& facts, int index, const std::string& outFolder)>;
TitleAudio MakeTitleAudio(const FilmInput& input, const std::string& outFolder, const SpecialTrack& special = {});

// One AC-3 frame of silence with the given layout and bit rate (AC-3 frames
// stand alone, so one serves for any number).
std::vector<uint8_t> SilentAc3Frame(const AVChannelLayout& layout, int bitRate);

}  // namespace brambling::film_codec

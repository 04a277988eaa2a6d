// A title's audio tracks fed on a thread of their own: the packets and the
// video's start reach the tracks in the order the film gives them, as if
// they were called directly, so the streams are the same bytes; the video
// meanwhile goes on decoding.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "film_codec/audio_tracks.h"
#include "film_codec/av_handles.h"

namespace brambling::film_codec {

class AudioPump {
 public:
  // The tracks stay the caller's; they are touched only by the pump's
  // thread until Finish returns.
  explicit AudioPump(std::vector<std::unique_ptr<AudioTrack>>& tracks);
  ~AudioPump();  // stops without finishing the tracks
  AudioPump(const AudioPump&) = delete;
  AudioPump& operator=(const AudioPump&) = delete;

  // The packet's reference is taken. Waits while kMaxQueued wait; throws a
  // track's failure.
  void Packet(int track, AVPacket* packet);
  void SetVideoStart(int64_t ticks);
  // Every track finished at the title's length; returns when they are.
  void Finish(int64_t durationTicks);

 private:
  static constexpr size_t kMaxQueued = 512;
  struct Event {
    enum Kind { Packet, VideoStart, Finish } kind;
    int track = 0;
    PacketHandle packet;
    int64_t ticks = 0;
  };
  void Push(Event event);
  void Run();

  std::vector<std::unique_ptr<AudioTrack>>& tracks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> events_;
  bool stopping_ = false;
  bool finished_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace brambling::film_codec

/*
 * Carries audio work from the film's reader to one worker thread through a bounded queue. Packet,
 * SetVideoStart and Finish push events, and Run takes them out in the same order and calls the
 * tracks. One mutex guards the queue and the flags, and one condition variable wakes both sides. A
 * track's exception ends the worker and is rethrown to the caller by a later push or by Finish.
 */
#include "film_codec/audio_pump.h"

namespace brambling::film_codec {

// Run starts during construction, so thread_ must stay the last member: the mutex, queue and flags
// it uses have to exist first.
AudioPump::AudioPump(std::vector<std::unique_ptr<AudioTrack>>& tracks) : tracks_(tracks), thread_([this] { Run(); }) {}

AudioPump::~AudioPump() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AudioPump::Packet(int track, AVPacket* packet) {
  Event event{Event::Packet, track, NewPacket(), 0};
  // The move leaves the caller's packet blank, ready for the next read.
  av_packet_move_ref(event.packet.get(), packet);
  Push(std::move(event));
}

void AudioPump::SetVideoStart(int64_t ticks) { Push({Event::VideoStart, 0, nullptr, ticks}); }

void AudioPump::Finish(int64_t durationTicks) {
  Push({Event::Finish, 0, nullptr, durationTicks});
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_ || failure_; });
  }
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

void AudioPump::Push(Event event) {
  std::unique_lock lock(mutex_);
  // A failure must end this wait too, since a worker that has stopped would never make room.
  changed_.wait(lock, [&] { return failure_ || events_.size() < kMaxQueued; });
  if (failure_) std::rethrow_exception(failure_);
  // The pump waits only for an empty queue.
  const bool wasEmpty = events_.empty();
  events_.push_back(std::move(event));
  lock.unlock();
  if (wasEmpty) changed_.notify_all();
}

void AudioPump::Run() {
  for (;;) {
    Event event;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !events_.empty(); });
      if (stopping_) return;
      event = std::move(events_.front());
      // The film's reader waits only for a full queue.
      const bool wasFull = events_.size() >= kMaxQueued;
      events_.pop_front();
      // Unlocked before the track is called, so the reader can go on queuing while a track
      // encodes.
      lock.unlock();
      if (wasFull) changed_.notify_all();
    }
    try {
      switch (event.kind) {
        case Event::Packet: tracks_[static_cast<size_t>(event.track)]->OnPacket(event.packet.get()); break;
        case Event::VideoStart:
          for (auto& track : tracks_) track->SetVideoStart(event.ticks);
          break;
        case Event::Finish:
          for (auto& track : tracks_) track->Finish(event.ticks);
          {
            const std::lock_guard lock(mutex_);
            finished_ = true;
          }
          changed_.notify_all();
          return;
      }
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
      }
      changed_.notify_all();
      return;
    }
  }
}

}  // namespace brambling::film_codec

#include "film_codec/film_failure.h"

extern "C" {
#include <libavutil/error.h>
}

#include "film_codec/av_handles.h"

namespace brambling::film_codec {

volatile std::sig_atomic_t gStopSignal = 0;

namespace {

void OnStopSignal(int number) { gStopSignal = number; }

}  // namespace

FrameHandle NewFrame() {
  FrameHandle frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  return frame;
}

PacketHandle NewPacket() {
  PacketHandle packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

std::string AvErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(error, text, sizeof text) < 0) return "error " + std::to_string(error);
  return text;
}

std::string ReasonOf(const std::string& hostPath, int avError) { return hostPath + ": " + AvErrorText(avError); }

void RequireCodec(int result, const std::string& reasonPrefix) {
  if (result < 0) throw FilmFailure(kCannotConvertFilm, ReasonOf(reasonPrefix, result));
}

void InstallStopHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TimeBudget::Expired() const {
  if (seconds_ <= 0) return false;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() > seconds_;
}

void TimeBudget::Check(const std::string& hostPath) const {
  if (gStopSignal) throw StopRequested();
  if (Expired()) throw FilmFailure(kFilmTookTooLong, hostPath + ": time budget exceeded");
}

int TimeBudget::Interrupt(void* opaque) {
  const auto* budget = static_cast<const TimeBudget*>(opaque);
  return gStopSignal || (budget && budget->Expired()) ? 1 : 0;
}

}  // namespace brambling::film_codec

// What ends a helper run early: the program's own message (line 1 of
// stderr, in the style of the program's other messages) and the reason
// ("HOSTPATH: av_strerror's text or ours", line 2). A stop request is its
// own kind, so that the run removes its output and exits 130.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>

namespace brambling::film_codec {

inline constexpr const char* kCannotOpenFilm = "映像ファイルが開けません.";
inline constexpr const char* kNoVideoInFilm = "映像ファイルに映像がありません.";
inline constexpr const char* kCannotReadFilm = "映像ファイルが読み取れません.";
inline constexpr const char* kCannotConvertFilm = "映像を変換できません.";
inline constexpr const char* kCannotWriteOutput = "出力ファイルが書き込めません.";
inline constexpr const char* kFilmTookTooLong = "映像の処理が時間内に終わりません.";

class FilmFailure : public std::runtime_error {
 public:
  FilmFailure(std::string message, std::string reason)
      : std::runtime_error(message), message_(std::move(message)), reason_(std::move(reason)) {}
  const std::string& message() const { return message_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string message_;
  std::string reason_;
};

// Thrown when SIGTERM or SIGINT arrived.
class StopRequested : public std::exception {};

// libav's text for an error code.
std::string AvErrorText(int error);
// "hostPath: text".
std::string ReasonOf(const std::string& hostPath, int avError);

// Throws FilmFailure(kCannotConvertFilm, "reasonPrefix: libav's text") when
// result is a libav error.
void RequireCodec(int result, const std::string& reasonPrefix);

// Set by the signal handler; read by the interrupt callback and the loops.
extern volatile std::sig_atomic_t gStopSignal;
void InstallStopHandlers();

// A run's time budget; libavformat's interrupt callback asks it between and
// inside its reads, so a stalled or endless input cannot hang the run.
class TimeBudget {
 public:
  explicit TimeBudget(double seconds = 0) : start_(std::chrono::steady_clock::now()), seconds_(seconds) {}
  bool Expired() const;
  // Throws StopRequested or FilmFailure (kFilmTookTooLong) when the run must end.
  void Check(const std::string& hostPath) const;
  // For AVFormatContext::interrupt_callback (opaque = this).
  static int Interrupt(void* opaque);

 private:
  std::chrono::steady_clock::time_point start_;
  double seconds_;
};

}  // namespace brambling::film_codec

// brambling-film: the one program that reads and encodes films (the main
// program runs it as a child process, so no film library is ever loaded
// there and a hostile film can at worst end this process).
//
//   brambling-film probe FILE
//   brambling-film encode FILE --out DIR [--aspect 4:3|16:9] [--chapters TICKS,…]
//                  [--video-rate BPS] [--max-rate BPS] [--budget SECONDS] [--reencode] [--jobs N]
//   (a film that already is DVD MPEG-2 is copied as it stands, unless --reencode)
//   brambling-film encode --colour RRGGBB --seconds S --out DIR [--aspect …]
//   brambling-film thumbnail FILE --at TICKS --out FILE.jpg [--width W]
//
// Exit 0 done; 1 failed (stderr: the message, then "HOSTPATH: reason");
// 2 usage; 130 stopped by SIGTERM/SIGINT, what was written removed.
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "film_codec/film_failure.h"
#include "film_codec/film_input.h"
#include "film_codec/thumbnail.h"
#include "film_codec/title_encoder.h"

namespace {

using namespace brambling;
using namespace brambling::film_codec;

constexpr double kProbeBudgetSeconds = 60;
constexpr double kMaxColourSeconds = 24 * 3600;

constexpr const char* kUsage =
    "usage: brambling-film probe FILE\n"
    "       brambling-film encode FILE --out DIR [--aspect 4:3|16:9] [--chapters TICKS,...]\n"
    "                      [--video-rate BPS] [--max-rate BPS] [--budget SECONDS] [--reencode] [--jobs N]\n"
    "       brambling-film encode --colour RRGGBB --seconds S --out DIR [--aspect 4:3|16:9]\n"
    "       brambling-film thumbnail FILE --at TICKS --out FILE.jpg [--width W]\n";

struct UsageError {
  std::string text;
};

template <typename Number>
Number ParseNumber(const std::string& text, const std::string& option, Number low, Number high) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end || value < low || value > high) {
    throw UsageError{option + ": not a number in range: " + text};
  }
  return value;
}

struct Arguments {
  std::string command;
  std::string file;
  std::string out;
  std::optional<film::DisplayAspect> aspect;
  std::vector<int64_t> chapters;
  int64_t videoRate = 0;
  int64_t maxRate = 0;
  double budget = 0;
  int jobs = 0;
  std::optional<uint32_t> colour;
  double seconds = 0;
  int64_t at = -1;
  int width = 0;
  bool reencode = false;
};

Arguments Parse(int argc, char** argv) {
  if (argc < 2) throw UsageError{"no command"};
  Arguments arguments;
  arguments.command = argv[1];
  if (arguments.command != "probe" && arguments.command != "encode" && arguments.command != "thumbnail") {
    throw UsageError{"unknown command: " + arguments.command};
  }
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError{word + " needs a value"};
      return argv[++i];
    };
    if (word == "--reencode") {
      arguments.reencode = true;
    } else if (word == "--out") {
      arguments.out = value();
    } else if (word == "--aspect") {
      const std::string aspect = value();
      if (aspect == "4:3") {
        arguments.aspect = film::DisplayAspect::Standard4x3;
      } else if (aspect == "16:9") {
        arguments.aspect = film::DisplayAspect::Wide16x9;
      } else {
        throw UsageError{"--aspect: 4:3 or 16:9, not " + aspect};
      }
    } else if (word == "--chapters") {
      const std::string list = value();
      size_t start = 0;
      while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        arguments.chapters.push_back(
            ParseNumber<int64_t>(list.substr(start, comma - start), word, 0, int64_t{1} << 50));
        start = comma + 1;
      }
    } else if (word == "--video-rate") {
      arguments.videoRate = ParseNumber<int64_t>(value(), word, 100'000, 15'000'000);
    } else if (word == "--max-rate") {
      arguments.maxRate = ParseNumber<int64_t>(value(), word, 100'000, 15'000'000);
    } else if (word == "--budget") {
      arguments.budget = ParseNumber<double>(value(), word, 0.0, 1e7);
    } else if (word == "--jobs") {
      arguments.jobs = ParseNumber<int>(value(), word, 1, 256);
    } else if (word == "--colour") {
      const std::string text = value();
      if (text.size() != 6) throw UsageError{"--colour: RRGGBB, not " + text};
      uint32_t rgb = 0;
      const auto [rest, error] = std::from_chars(text.data(), text.data() + 6, rgb, 16);
      if (error != std::errc() || rest != text.data() + 6) throw UsageError{"--colour: RRGGBB, not " + text};
      arguments.colour = rgb;
    } else if (word == "--seconds") {
      arguments.seconds = ParseNumber<double>(value(), word, 0.001, kMaxColourSeconds);
    } else if (word == "--at") {
      arguments.at = ParseNumber<int64_t>(value(), word, 0, int64_t{1} << 50);
    } else if (word == "--width") {
      arguments.width = ParseNumber<int>(value(), word, 16, kMaxPictureSide);
    } else if (word.size() > 1 && word[0] == '-' && word.substr(0, 2) == "--") {
      throw UsageError{"unknown option: " + word};
    } else if (arguments.file.empty()) {
      arguments.file = word;
    } else {
      throw UsageError{"one file only: " + word};
    }
  }
  const bool colourTitle = arguments.command == "encode" && arguments.colour;
  if (colourTitle != arguments.file.empty()) throw UsageError{colourTitle ? "a film or --colour, not both" : "no file"};
  if (colourTitle && arguments.seconds <= 0) throw UsageError{"--colour needs --seconds"};
  if (arguments.command != "probe" && arguments.out.empty()) throw UsageError{"--out is needed"};
  if (arguments.command == "thumbnail" && arguments.at < 0) throw UsageError{"--at is needed"};
  return arguments;
}

// What a run wrote, removed again when it fails or is stopped.
class OutputGuard {
 public:
  // An encode's folder: made when it is not there.
  void MakeFolder(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
      folder_ = folder;
      return;
    }
    if (!std::filesystem::create_directories(folder, error) || error) {
      throw FilmFailure(kCannotWriteOutput, folder + ": " + error.message());
    }
    folder_ = folder;
    madeFolder_ = true;
  }
  void AddFile(const std::string& file) {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_.push_back(file);
  }
  void Keep() {
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_ = true;
  }
  ~OutputGuard() { Remove(); }
  // What was written goes (again harmless: nothing left to remove).
  void Remove() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kept_) return;
    std::error_code error;
    if (madeFolder_) {
      std::filesystem::remove_all(folder_, error);
      return;
    }
    for (const std::string& file : files_) std::filesystem::remove(file, error);
    if (!folder_.empty()) {
      std::filesystem::remove(std::filesystem::path(folder_) / "video.m2v", error);
      std::filesystem::remove(std::filesystem::path(folder_) / "title.json", error);
      for (int i = 0; i < film::kMaxAudioStreams; ++i) {
        for (const char* extension : {".ac3", ".pcm"}) {
          std::filesystem::remove(std::filesystem::path(folder_) / ("audio_" + std::to_string(i) + extension), error);
        }
      }
    }
  }

 private:
  std::string folder_;
  bool madeFolder_ = false;
  std::vector<std::string> files_;
  bool kept_ = false;
  std::mutex mutex_;  // the watchdog may remove while the work goes on
};

// The last word when the work itself cannot answer (a decoder that never
// returns on a hostile film): half a second after SIGTERM or SIGINT, or two
// seconds past the budget, the output is removed and the process ends.
class Watchdog {
 public:
  Watchdog(OutputGuard& output, double budgetSeconds, std::string file)
      : output_(output), budgetSeconds_(budgetSeconds), file_(std::move(file)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(wake_);
      done_ = true;
    }
    woken_.notify_one();  // (the run's end is not held up by the watch's pause)
    thread_.join();
  }

 private:
  void Watch() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point signalled{};
    std::unique_lock<std::mutex> lock(wake_);
    while (!done_) {
      woken_.wait_for(lock, std::chrono::milliseconds(50));
      if (done_) break;
      const Clock::time_point now = Clock::now();
      if (gStopSignal && signalled == Clock::time_point{}) signalled = now;
      if (signalled != Clock::time_point{} && now - signalled > std::chrono::milliseconds(500)) {
        output_.Remove();
        std::_Exit(130);
      }
      if (budgetSeconds_ > 0 && std::chrono::duration<double>(now - start).count() > budgetSeconds_ + 2) {
        output_.Remove();
        const std::string text = std::string(kFilmTookTooLong) + "\n" + file_ + ": time budget exceeded\n";
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
      }
    }
  }

  OutputGuard& output_;
  double budgetSeconds_;
  std::string file_;
  bool done_ = false;  // under wake_
  std::mutex wake_;
  std::condition_variable woken_;
  std::thread thread_;
};

int Run(const Arguments& arguments) {
  OutputGuard output;
  const double budget = arguments.budget > 0            ? arguments.budget
                        : arguments.command == "encode" ? 0
                                                        : kProbeBudgetSeconds;
  const Watchdog watchdog(output, budget, arguments.file.empty() ? arguments.out : arguments.file);
  if (arguments.command == "probe") {
    const TimeBudget timeBudget(budget);
    const FilmInput input(arguments.file, timeBudget);
    const std::string answer = ProbeJson(input);
    RequireFirstPicture(input, timeBudget);
    std::cout << answer << std::flush;
    return 0;
  }
  if (arguments.command == "thumbnail") {
    output.AddFile(arguments.out);
    WriteThumbnail(arguments.file, arguments.at, arguments.out, arguments.width, budget);
    output.Keep();
    return 0;
  }
  output.MakeFolder(arguments.out);
  TitleRequest request;
  request.filmPath = arguments.file;
  request.outFolder = arguments.out;
  request.aspect = arguments.aspect;
  request.chapterTicks = arguments.chapters;
  request.videoBitRate = arguments.videoRate;
  request.maxBitRate = arguments.maxRate;
  request.budgetSeconds = arguments.budget;
  request.reencode = arguments.reencode;
  request.jobs = arguments.jobs;
  request.colourRgb = arguments.colour.value_or(0);
  request.colourSeconds = arguments.seconds;
  EncodeTitle(request, [](int64_t done, int64_t total) {
    std::fprintf(stderr, "progress %lld %lld\n", static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(stderr);
  });
  output.Keep();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InstallStopHandlers();
  av_log_set_level(AV_LOG_QUIET);
  Arguments arguments;
  try {
    arguments = Parse(argc, argv);
  } catch (const UsageError& error) {
    std::cerr << "brambling-film: " << error.text << "\n" << kUsage;
    return 2;
  }
  try {
    return Run(arguments);
  } catch (const FilmFailure& failure) {
    if (gStopSignal) return 130;
    std::cerr << failure.message() << "\n" << failure.reason() << "\n";
    return 1;
  } catch (const StopRequested&) {
    return 130;
  } catch (const std::bad_alloc&) {
    std::cerr << kCannotConvertFilm << "\n" << arguments.file << ": out of memory\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << kCannotConvertFilm << "\n" << arguments.file << ": " << error.what() << "\n";
    return 1;
  }
}

/*
 * Finds the helper executable, runs it as a child process and turns the way it ended into a
 * HelperOutcome. ProbeFilm, EncodeTitle and MakeThumbnail share one path: HelperAt picks the
 * executable, RunChild runs it with the arguments, and OutcomeOf classifies the ending. Probing
 * then parses the helper's standard output, and encoding reads the title.json left in the output
 * folder. Either answer, if it cannot be read, turns a run that exited with 0 into Crashed.
 */
#include "film/film_helper_client.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "film/film_messages.h"
#include "platform/child_process.h"
#include "platform/install_paths.h"

namespace brambling::film {

namespace {

using Json = nlohmann::json;

// Normalising first lets two spellings of one place match: /usr/bin/../lib/brambling becomes
// /usr/lib/brambling. It works on the text alone, so symbolic links are not resolved.
void AddOnce(std::vector<std::string>& list, const std::filesystem::path& path) {
  const std::string normal = path.lexically_normal().string();
  for (const std::string& known : list) {
    if (known == normal) return;
  }
  list.push_back(normal);
}

// "progress 120 3000" gives done 120 and total 3000. A line with just one number returns false but
// has already changed done, so callers use the values only on true.
bool IsProgressLine(const std::string& line, int64_t& done, int64_t& total) {
  return std::sscanf(line.c_str(), "progress %" SCNd64 " %" SCNd64, &done, &total) == 2;
}

// The helper's answer turned into an outcome: exit 0 is done; exit 1 carries
// the message and the reason on the first two lines of standard error that
// are not progress lines.
HelperOutcome OutcomeOf(const ChildEnd& end, const std::string& program) {
  HelperOutcome outcome;
  if (!end.started) {
    outcome.end = HelperEnd::NotFound;
    outcome.message = kHelperCannotStartMessage;
    outcome.reason = program + ": " + end.startError;
    return outcome;
  }
  // The stop and the time limit are tested before the exit status, because a helper ended from
  // this side would otherwise be reported as failed or crashed.
  if (end.stopped) {
    outcome.end = HelperEnd::Cancelled;
    outcome.message = kHelperCancelledMessage;
    return outcome;
  }
  if (end.timedOut) {
    outcome.end = HelperEnd::TimedOut;
    outcome.message = kHelperTimedOutMessage;
    outcome.reason = program + ": time budget exceeded";
    return outcome;
  }
  if (end.exited && end.exitCode == 0) return outcome;
  std::vector<std::string> lines;
  for (const std::string& line : end.errorLines) {
    int64_t done = 0;
    int64_t total = 0;
    if (!line.empty() && !IsProgressLine(line, done, total)) lines.push_back(line);
  }
  // Exit 1 without a usable message line falls through to Crashed, so a Failed outcome has a
  // message. Its reason may be empty.
  if (end.exited && end.exitCode == 1 && !lines.empty()) {
    outcome.end = HelperEnd::Failed;
    outcome.message = lines[0];
    if (lines.size() > 1) outcome.reason = lines[1];
    return outcome;
  }
  // 130 is the usual status for an interrupt, 128 plus signal number 2.
  if (end.exited && end.exitCode == 130) {
    outcome.end = HelperEnd::Cancelled;
    outcome.message = kHelperCancelledMessage;
    return outcome;
  }
  outcome.end = HelperEnd::Crashed;
  outcome.message = kHelperCrashedMessage;
  outcome.reason =
      program + ": " +
      (end.exited ? "exit status " + std::to_string(end.exitCode) : "signal " + std::to_string(end.signal));
  return outcome;
}

HelperOutcome HelperNotFound() {
  // The values follow the member order of HelperOutcome: end, message, reason.
  return {HelperEnd::NotFound, kHelperNotFoundMessage,
          std::string(kFilmHelperFileName) + ": not installed beside the program"};
}

// The mask limits the text to six digits, which fit the buffer with the terminator; 0x0000FF gives
// "0000FF".
std::string RgbText(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

std::optional<std::string> HelperAt(const std::string& helperPath) {
  // A path given by the caller is not checked here; if it cannot be started, OutcomeOf reports
  // that.
  if (!helperPath.empty()) return helperPath;
  return FindFilmHelper();
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

std::vector<std::string> FilmHelperCandidates() {
  std::vector<std::string> candidates;
  // With an empty folder the joined path would be relative and would depend on the current
  // directory.
  if (const std::string folder = ExecutableFolder(); !folder.empty()) {
    AddOnce(candidates, std::filesystem::path(folder) / kFilmHelperFileName);
    AddOnce(candidates, std::filesystem::path(folder) / ".." / "lib" / "brambling" / kFilmHelperFileName);
  }
#ifdef BRAMBLING_LIBDIR
  AddOnce(candidates, std::filesystem::path(BRAMBLING_LIBDIR) / kFilmHelperFileName);
#endif
  return candidates;
}

std::optional<std::string> FindFilmHelper() {
  for (const std::string& candidate : FilmHelperCandidates()) {
    std::error_code error;
    // Both tests are needed, since a directory can also pass the X_OK check. The error_code
    // overload makes an unreadable path count as no match instead of throwing.
    if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool ReadProbeAnswer(const std::string& jsonText, FilmProbe& probe, std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so fails the next test.
  const Json root = Json::parse(jsonText, nullptr, false);
  if (!root.is_object() || !root.contains("video") || !root["video"].is_object()) {
    error = "the probe's answer is not a film description";
    return false;
  }
  // value() falls back to its default for a missing key but throws for a wrong type, such as a
  // width given as text. The catch below turns that into false, and probe may then be partly
  // filled.
  try {
    probe = FilmProbe{};
    probe.file = root.value("file", "");
    probe.durationTicks = root.value("duration_ticks", int64_t{0});
    const Json& video = root["video"];
    probe.video.codec = video.value("codec", "");
    probe.video.width = video.value("width", 0);
    probe.video.height = video.value("height", 0);
    // [30000, 1001] sets both numbers; any other length leaves the defaults 0 and 1.
    if (video.contains("frame_rate") && video["frame_rate"].size() == 2) {
      probe.video.frameRateNum = video["frame_rate"][0].get<int>();
      probe.video.frameRateDen = video["frame_rate"][1].get<int>();
    }
    probe.video.interlaced = video.value("interlaced", false);
    probe.video.topFieldFirst = video.value("top_field_first", false);
    if (video.contains("display_aspect") && video["display_aspect"].size() == 2) {
      probe.video.displayAspectNum = video["display_aspect"][0].get<int>();
      probe.video.displayAspectDen = video["display_aspect"][1].get<int>();
    }
    if (root.contains("audio") && root["audio"].is_array()) {
      for (const Json& stream : root["audio"]) {
        FilmAudioProbe audio;
        audio.index = stream.value("index", 0);
        audio.codec = stream.value("codec", "");
        audio.channels = stream.value("channels", 0);
        audio.sampleRate = stream.value("sample_rate", 0);
        audio.bitRate = stream.value("bit_rate", int64_t{0});
        audio.language = stream.value("language", "");
        probe.audio.push_back(std::move(audio));
      }
    }
    probe.dvdReady = root.value("dvd_ready", false);
  } catch (const Json::exception& failure) {
    error = std::string("the probe's answer is not a film description: ") + failure.what();
    return false;
  }
  return true;
}

// A colour of 0x1A2B3C lasting 7.5 seconds starts as encode --colour 1A2B3C --seconds 7.500. An
// empty filmHostPath selects this form, and chapter marks and reencode are then dropped.
std::vector<std::string> EncodeArguments(const EncodeRequest& request) {
  std::vector<std::string> arguments{"encode"};
  if (request.filmHostPath.empty()) {
    arguments.insert(arguments.end(),
                     {"--colour", RgbText(request.colourRgb), "--seconds", NumberText(request.colourSeconds)});
  } else {
    arguments.push_back(request.filmHostPath);
  }
  arguments.insert(arguments.end(), {"--out", request.outFolder});
  if (request.aspect) {
    arguments.insert(arguments.end(), {"--aspect", *request.aspect == DisplayAspect::Wide16x9 ? "16:9" : "4:3"});
  }
  if (!request.chapterTicks.empty() && !request.filmHostPath.empty()) {
    // Marks of 90000 and 180000 become the single argument "90000,180000", in the order given.
    std::string marks;
    for (const int64_t ticks : request.chapterTicks) {
      if (!marks.empty()) marks += ",";
      marks += std::to_string(ticks);
    }
    arguments.insert(arguments.end(), {"--chapters", marks});
  }
  // A rate, budget or job count of 0 is left off the command line, so the helper applies its own
  // default.
  if (request.videoBitRate > 0)
    arguments.insert(arguments.end(), {"--video-rate", std::to_string(request.videoBitRate)});
  if (request.maxBitRate > 0) arguments.insert(arguments.end(), {"--max-rate", std::to_string(request.maxBitRate)});
  if (request.budgetSeconds > 0) arguments.insert(arguments.end(), {"--budget", NumberText(request.budgetSeconds)});
  if (request.reencode && !request.filmHostPath.empty()) arguments.push_back("--reencode");
  if (request.jobs > 0) arguments.insert(arguments.end(), {"--jobs", std::to_string(request.jobs)});
  return arguments;
}

ProbeResult ProbeFilm(const std::string& hostPath, double budgetSeconds, const std::string& helperPath) {
  ProbeResult result;
  const std::optional<std::string> helper = HelperAt(helperPath);
  if (!helper) {
    // The cast assigns just the HelperOutcome part of the result and leaves probe at its defaults.
    static_cast<HelperOutcome&>(result) = HelperNotFound();
    return result;
  }
  ChildRun run{*helper, {"probe", hostPath}, {}, {}, budgetSeconds};
  const ChildEnd end = RunChild(run);
  static_cast<HelperOutcome&>(result) = OutcomeOf(end, *helper);
  if (!result.ok()) return result;
  std::string error;
  if (!ReadProbeAnswer(end.output, result.probe, error)) {
    result.end = HelperEnd::Crashed;
    result.message = kHelperCrashedMessage;
    result.reason = *helper + ": " + error;
  }
  return result;
}

EncodeResult EncodeTitle(const EncodeRequest& request, const ProgressCallback& progress, const CancelCheck& cancel,
                         const std::string& helperPath) {
  EncodeResult result;
  const std::optional<std::string> helper = HelperAt(helperPath);
  if (!helper) {
    static_cast<HelperOutcome&>(result) = HelperNotFound();
    return result;
  }
  std::error_code error;
  // This has to be asked before the run, since the helper creates the folder and the cleanup below
  // must spare one that was already there.
  const bool folderExisted = std::filesystem::exists(request.outFolder, error);
  ChildRun run;
  run.program = *helper;
  run.arguments = EncodeArguments(request);
  // The helper is told the plain budget through --budget, while the limit here is five seconds
  // longer, leaving it time to end by itself. A budget of 60 gives 65 here; 0 stays unlimited.
  run.budgetSeconds = request.budgetSeconds > 0 ? request.budgetSeconds + 5 : 0;
  run.onErrorLine = [&](const std::string& line) {
    int64_t done = 0;
    int64_t total = 0;
    // progress may be empty, and calling an empty std::function throws. Lines that are not
    // progress are ignored here and picked up later by OutcomeOf.
    if (progress && IsProgressLine(line, done, total)) progress(done, total);
  };
  if (cancel) run.shouldStop = cancel;
  const ChildEnd end = RunChild(run);
  static_cast<HelperOutcome&>(result) = OutcomeOf(end, *helper);
  // The removal reports into error, which is not read, so a failed cleanup does not replace the
  // outcome of the run.
  if (!result.ok()) {
    // A helper killed before it could clean up leaves its partial output.
    if (!folderExisted) std::filesystem::remove_all(request.outFolder, error);
    return result;
  }
  std::string readError;
  const std::string manifest = (std::filesystem::path(request.outFolder) / "title.json").string();
  // An unreadable manifest changes the outcome to Crashed but, unlike the failures above, leaves
  // the output folder in place.
  if (!ReadTitleStreams(manifest, result.title, readError)) {
    result.end = HelperEnd::Crashed;
    result.message = kHelperCrashedMessage;
    result.reason = readError;
  }
  return result;
}

HelperOutcome MakeThumbnail(const std::string& hostPath, int64_t atTicks, const std::string& outJpegPath, int width,
                            double budgetSeconds, const std::string& helperPath) {
  const std::optional<std::string> helper = HelperAt(helperPath);
  if (!helper) {
    return HelperNotFound();
  }
  ChildRun run{
      *helper, {"thumbnail", hostPath, "--at", std::to_string(atTicks), "--out", outJpegPath}, {}, {}, budgetSeconds};
  // A width of 0 or less sends no --width, leaving the size to the helper.
  if (width > 0) run.arguments.insert(run.arguments.end(), {"--width", std::to_string(width)});
  // Exit 0 alone counts as success; the JPEG itself is not looked at.
  return OutcomeOf(RunChild(run), *helper);
}

}  // namespace brambling::film

// brambling titles PROJECT.prj --vts N --video FILE [--chapters T,T,...|--every MINUTES] [--aspect 4:3|16:9]:
// the film of a title set on the finished disc. The film is probed at once
// through the film helper; a film that cannot be opened changes nothing.
// Only the project's sidecar (PROJECT.prj.films) is written: the project
// file keeps its bytes. "--video none" removes the film ("./none" names a
// file called none).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "film/film_helper_client.h"
#include "model/film_list.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/host_paths.h"

namespace brambling::cli {

namespace {

constexpr int kDefaultEveryMinutes = 5;

std::vector<int64_t> ChapterMarksFrom(const std::string& list) {
  std::vector<int64_t> marks;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::string text = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const std::optional<int64_t> t = ParseFilmTime(text);
    if (!t) ThrowUsage("--chapters: \"" + text + "\" is no time of the form [h:]mm:ss[.fff]");
    marks.push_back(*t);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return marks;
}

std::string RateText(int num, int den) {
  if (num <= 0 || den <= 0) return "unknown rate";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f fps", static_cast<double>(num) / den);
  return text;
}

void PrintProbe(int vts, const film::FilmProbe& probe, const Film& film) {
  std::printf("title set %d film: %s\n", vts, film.hostPath.c_str());
  std::printf("duration: %s\n", FilmTimeText(probe.durationTicks).c_str());
  const film::FilmVideoProbe& v = probe.video;
  std::printf("video: %s %dx%d %s%s, display %d:%d\n", v.codec.c_str(), v.width, v.height,
              RateText(v.frameRateNum, v.frameRateDen).c_str(), v.interlaced ? " interlaced" : "", v.displayAspectNum,
              v.displayAspectDen);
  for (std::size_t i = 0; i < probe.audio.size(); ++i) {
    const film::FilmAudioProbe& a = probe.audio[i];
    std::printf("audio %zu: %s %d ch %d Hz%s%s\n", i + 1, a.codec.c_str(), a.channels, a.sampleRate,
                a.language.empty() ? "" : " ", a.language.c_str());
  }
  if (probe.audio.empty()) std::printf("audio: none\n");
  std::printf("aspect: %s\n", FilmAspectName(film.aspect));
  std::printf("chapters: %zu:", film.chapterTicks.size());
  for (int64_t t : film.chapterTicks) std::printf(" %s", FilmTimeText(t).c_str());
  std::printf("\n");
}

int RunTitles(const CliArgs& args) {
  RequirePositional(args, {"PROJECT.prj"});
  if (!args.Has("--vts")) ThrowUsage("--vts N is needed");
  if (!args.Has("--video")) ThrowUsage("--video FILE is needed");
  const int vts = IntegerOption(args, "--vts", 1, 1, kMaxFilmTitleSets);
  const std::string video = *args.Get("--video");
  if (video.empty()) ThrowUsage("--video needs a file (or none)");
  const bool remove = video == "none";
  if (args.Has("--chapters") && args.Has("--every")) ThrowUsage("--chapters and --every exclude each other");
  if (remove && (args.Has("--chapters") || args.Has("--every") || args.Has("--aspect")))
    ThrowUsage("--video none takes no --chapters, --every or --aspect");
  std::vector<int64_t> marks;
  if (auto list = args.Get("--chapters")) marks = ChapterMarksFrom(*list);
  const int everyMinutes = IntegerOption(args, "--every", kDefaultEveryMinutes, 1, 1000000);
  const int aspectChoice = ChoiceOption(args, "--aspect", {"4:3", "16:9"}, -1);
  // Marks every M minutes are made once the film's duration is known.
  if (args.Has("--chapters")) {
    marks = NormalChapterTicks(marks);
    if (marks.size() > kMaxFilmChapters)
      ThrowUsage("--chapters: " + std::to_string(marks.size()) + " chapters; at most 99");
  }

  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;
  TerminalMessageSink messages;
  const std::string projectFile = AbsoluteNormalHostPath(args.positional[0]);
  std::unique_ptr<Project> project;
  FilmList films;
  if (ReadProjectFile(project, films, projectFile, messages) != kProjectFileOk) return kExitFailure;

  if (remove) {
    const bool had = films.byTitleSet.erase(vts) != 0;
    if (!WriteFilmSidecar(projectFile, films)) {
      std::fprintf(stderr, "%s%s\n", kProjectWriteErrorMessage, HostFailureLine().c_str());
      return kExitFailure;
    }
    std::printf(had ? "title set %d: film removed\n" : "title set %d: no film\n", vts);
    return kExitOk;
  }

  Film film;
  film.hostPath = AbsoluteNormalHostPath(video);
  film.aspect = aspectChoice == 0   ? FilmAspect::Standard4x3
                : aspectChoice == 1 ? FilmAspect::Wide16x9
                                    : FilmAspect::Auto;
  const film::ProbeResult probed = film::ProbeFilm(film.hostPath);
  if (!probed.ok()) {
    std::fprintf(stderr, "%s\n%s\n", probed.message.c_str(),
                 probed.reason.empty() ? (film.hostPath + ": cannot be opened").c_str() : probed.reason.c_str());
    return kExitFailure;
  }
  film.durationTicks = probed.probe.durationTicks;
  if (args.Has("--chapters")) {
    for (int64_t t : marks)
      if (t > 0 && t >= film.durationTicks) {
        std::fprintf(stderr, "チャプターが映像の長さを超えています.\n%s: mark %s, the film ends at %s\n",
                     film.hostPath.c_str(), FilmTimeText(t).c_str(), FilmTimeText(film.durationTicks).c_str());
        return kExitFailure;
      }
    film.chapterTicks = marks;
  } else {
    const int64_t step = int64_t{everyMinutes} * 60 * kFilmTicksPerSecond;
    std::vector<int64_t> every;
    for (int64_t t = 0; t < film.durationTicks || t == 0; t += step) {
      if (every.size() == kMaxFilmChapters) {
        std::fprintf(stderr, "brambling titles: every %d minutes makes more than 99 chapters; the first 99 are kept\n",
                     everyMinutes);
        break;
      }
      every.push_back(t);
    }
    film.chapterTicks = every;
  }
  films.byTitleSet[vts] = film;
  if (!WriteFilmSidecar(projectFile, films)) {
    std::fprintf(stderr, "%s%s\n", kProjectWriteErrorMessage, HostFailureLine().c_str());
    return kExitFailure;
  }
  PrintProbe(vts, probed.probe, film);
  return kExitOk;
}

const CliCommandRegistrar kTitles{
    {"titles",
     "titles PROJECT.prj --vts N --video FILE [--chapters T,T,...] [--every MINUTES] [--aspect 4:3|16:9] [--home DIR]",
     {},
     RunTitles}};

}  // namespace
}  // namespace brambling::cli

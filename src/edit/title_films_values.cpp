#include "edit/title_films_values.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "disc/check_messages.h"
#include "disc/finished_build.h"
#include "edit/edit_messages.h"
#include "film/title_streams.h"

namespace brambling {

namespace {

std::string FileNameOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

bool InRange(int vts) { return vts >= 1 && vts <= kMaxFilmTitleSets; }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

TitleFilmsValues TitleFilmsValuesOf(const FilmList& films) {
  TitleFilmsValues values;
  values.films = films;
  return values;
}

void StoreTitleFilms(const TitleFilmsValues& values, FilmList& films) { films = values.films; }

const char* FilmAspectShown(FilmAspect aspect) {
  switch (aspect) {
    case FilmAspect::Standard4x3: return "4:3";
    case FilmAspect::Wide16x9: return "16:9";
    case FilmAspect::Auto: break;
  }
  return kAutoAspectWord;
}

std::string FilmStreamsText(const film::FilmProbe& probe) {
  const film::FilmVideoProbe& v = probe.video;
  char video[64];
  const double rate = v.frameRateDen > 0 ? double(v.frameRateNum) / v.frameRateDen : 0;
  std::snprintf(video, sizeof video, "%dx%d %.2ffps", v.width, v.height, rate);
  std::string text = video;
  text += " / ";
  if (probe.audio.empty()) return text + kNoAudioWord;
  for (size_t i = 0; i < probe.audio.size(); ++i) {
    if (i > 0) text += ", ";
    const film::FilmAudioProbe& a = probe.audio[i];
    text += (a.language.empty() ? std::string("und") : a.language) + " " + std::to_string(a.channels) + "ch";
  }
  return text;
}

TitleFilmRowTexts TitleFilmRowTextsOf(const TitleFilmsValues& values, int vts) {
  TitleFilmRowTexts row;
  row.titleSet = std::to_string(vts);
  const Film* film = values.films.Find(vts);
  if (!film) return row;
  row.film = FileNameOf(film->hostPath);
  if (film->durationTicks > 0) row.duration = FilmTimeText(film->durationTicks);
  row.aspect = FilmAspectShown(film->aspect);
  auto probe = values.probes.find(vts);
  if (probe != values.probes.end()) {
    switch (probe->second.stage) {
      case FilmProbeState::Stage::Probing: row.streams = kProbingText; break;
      case FilmProbeState::Stage::Probed: row.streams = FilmStreamsText(probe->second.probe); break;
      case FilmProbeState::Stage::Failed: row.streams = probe->second.problem; break;
      case FilmProbeState::Stage::None: break;
    }
  }
  row.chapters = std::to_string(film->chapterTicks.size()) + " (";
  for (size_t i = 0; i < film->chapterTicks.size() && i < 3; ++i)
    row.chapters += (i > 0 ? ", " : "") + FilmTimeText(film->chapterTicks[i]);
  row.chapters += film->chapterTicks.size() > 3 ? ", ...)" : ")";
  return row;
}

bool ChooseTitleFilm(TitleFilmsValues& values, int vts, const std::string& hostPath) {
  if (!InRange(vts) || hostPath.empty()) return false;
  Film& film = values.films.byTitleSet[vts];
  const FilmAspect aspect = film.aspect;
  film = Film{};
  film.hostPath = hostPath;
  film.aspect = aspect;
  values.probes[vts] = FilmProbeState{FilmProbeState::Stage::Probing, {}, {}};
  return true;
}

std::vector<int> PlaceDroppedFilms(TitleFilmsValues& values, const std::vector<std::string>& hostPaths, int firstVts) {
  std::vector<int> placed;
  int vts = std::max(firstVts, 1);
  for (const std::string& path : hostPaths) {
    while (InRange(vts) && values.films.Find(vts)) ++vts;
    if (!InRange(vts)) break;
    if (ChooseTitleFilm(values, vts, path)) placed.push_back(vts);
  }
  return placed;
}

void ClearTitleFilm(TitleFilmsValues& values, int vts) {
  values.films.byTitleSet.erase(vts);
  values.probes.erase(vts);
}

void StoreProbeResult(TitleFilmsValues& values, int vts, const film::ProbeResult& result) {
  Film* film = values.films.byTitleSet.count(vts) ? &values.films.byTitleSet[vts] : nullptr;
  // A film chosen again while the probe ran: the answer is of another file.
  if (!film || film->hostPath != result.probe.file) return;
  FilmProbeState& state = values.probes[vts];
  if (!result.ok()) {
    state = FilmProbeState{FilmProbeState::Stage::Failed, {}, result.message};
    if (!result.reason.empty()) state.problem += " (" + result.reason + ")";
    return;
  }
  state = FilmProbeState{FilmProbeState::Stage::Probed, result.probe, {}};
  film->durationTicks = result.probe.durationTicks;
}

std::vector<int64_t> ChaptersEvery(int minutes, int64_t durationTicks) {
  std::vector<int64_t> ticks;
  if (minutes < 1 || durationTicks <= 0) return ticks;
  const int64_t step = int64_t(minutes) * 60 * kFilmTicksPerSecond;
  for (int64_t at = 0; at < durationTicks && int(ticks.size()) < kMaxFilmChapters; at += step) ticks.push_back(at);
  return ticks;
}

std::optional<std::vector<int64_t>> ParseChapterLines(const std::string& text, std::string* badLine) {
  std::vector<int64_t> ticks;
  std::string normal = text;
  for (char& c : normal)
    if (c == ',') c = '\n';
  std::istringstream lines(normal);
  for (std::string line; std::getline(lines, line);) {
    line = Trimmed(line);
    if (line.empty()) continue;
    const std::optional<int64_t> at = ParseFilmTime(line);
    if (!at) {
      if (badLine) *badLine = line;
      return std::nullopt;
    }
    ticks.push_back(*at);
  }
  ticks = NormalChapterTicks(std::move(ticks));
  if (int(ticks.size()) > kMaxFilmChapters) ticks.resize(kMaxFilmChapters);
  return ticks;
}

std::string ChapterLinesOf(const std::vector<int64_t>& ticks) {
  std::string text;
  for (const int64_t at : ticks) text += FilmTimeText(at) + "\n";
  return text;
}

int64_t GopStartTicks(int64_t markTicks) {
  if (markTicks <= 0) return 0;
  return (markTicks + film::kTicksPerFrame / 2) / film::kTicksPerFrame * film::kTicksPerFrame;
}

std::string GopStartText(int64_t markTicks) {
  const int64_t start = GopStartTicks(markTicks);
  return FilmTimeText(markTicks) + " → " + FilmTimeText(start) + " (#" + std::to_string(start / film::kTicksPerFrame) +
         ")";
}

FilmProbeSummary CheckSummaryOf(const film::ProbeResult& result) { return FilmProbeSummaryOf(result); }

namespace {

// Menus and information files, as the check counts them.
constexpr uint64_t kMenuBytes = 8 * 1024 * 1024;
// A pack carries at most 2,025 bytes of a stream's payload.
constexpr double kPackOverhead = 2048.0 / 2025.0;

std::string GigabyteText(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f GB", double(bytes) / 1e9);
  return text;
}

}  // namespace

DiscGauge DiscGaugeOf(const TitleFilmsValues& values, int titleSets, uint64_t sizeSectors, double plainTitleSeconds) {
  std::vector<FittingTitle> titles(static_cast<size_t>(std::max(titleSets, 1)));
  for (FittingTitle& t : titles) {
    t.durationTicks = static_cast<int64_t>(plainTitleSeconds * kFilmTicksPerSecond);
    t.audioRates = {192000};
  }
  for (const auto& [vts, film] : values.films.byTitleSet) {
    if (vts < 1 || vts > int(titles.size())) continue;
    FittingTitle& title = titles[static_cast<size_t>(vts - 1)];
    if (film.durationTicks > 0) title.durationTicks = film.durationTicks;
    auto probe = values.probes.find(vts);
    if (probe == values.probes.end() || probe->second.stage != FilmProbeState::Stage::Probed) continue;
    std::vector<FilmAudioSummary> audio;
    for (const film::FilmAudioProbe& a : probe->second.probe.audio)
      audio.push_back({a.codec, a.channels, a.sampleRate, a.bitRate});
    title.audioRates = FinishedAudioRates(audio);
  }
  DiscGauge gauge;
  gauge.discBytes = sizeSectors * kDiscSectorBytes;
  gauge.videoRate = FittingVideoRate(titles, sizeSectors, kMenuBytes);
  gauge.fits = gauge.videoRate >= kLowestFittingVideoRate;
  const int64_t rate = std::max(gauge.videoRate, kLowestFittingVideoRate);
  double bytes = kMenuBytes;
  for (const FittingTitle& t : titles) {
    int64_t bits = rate;
    for (int64_t a : t.audioRates) bits += a;
    bytes += double(t.durationTicks) / kFilmTicksPerSecond * double(bits) / 8 * kPackOverhead;
  }
  gauge.estimatedBytes = static_cast<uint64_t>(bytes);
  gauge.text = kEstimateLead + GigabyteText(gauge.estimatedBytes) + " / " + GigabyteText(gauge.discBytes) +
               kAverageLead + MbitText(gauge.videoRate) + " Mbit/s";
  if (!gauge.fits) gauge.warning = FilmsDoNotFitText(gauge.videoRate);
  return gauge;
}

}  // namespace brambling

// The check's findings about the finished disc's films.
#include "disc/check_messages.h"
#include "disc/disc_check.h"
#include "disc/finished_build.h"
#include "film/film_helper_client.h"

namespace brambling {

namespace {

CheckFinding FilmFinding(int vts, FindingKind kind, std::string text) {
  CheckFinding f;
  f.item = FindingItem::Film;
  f.index = vts;
  f.kind = kind;
  f.text = std::move(text);
  return f;
}

}  // namespace

FilmProbeSummary FilmProbeSummaryOf(const film::ProbeResult& probed) {
  FilmProbeSummary summary;
  if (!probed.ok()) {
    summary.problem = probed.message + (probed.reason.empty() ? "" : " (" + probed.reason + ")");
    return summary;
  }
  summary.opened = true;
  summary.hasVideo = !probed.probe.video.codec.empty() && probed.probe.video.width > 0;
  summary.durationTicks = probed.probe.durationTicks;
  for (const film::FilmAudioProbe& a : probed.probe.audio) {
    summary.audioCodecs.push_back(a.codec);
    summary.audioChannels.push_back(a.channels);
    summary.audioSampleRates.push_back(a.sampleRate);
    summary.audioBitRates.push_back(a.bitRate);
  }
  return summary;
}

FilmProbeSummary ProbeFilmForCheck(const std::string& hostPath) {
  return FilmProbeSummaryOf(film::ProbeFilm(hostPath));
}

std::vector<CheckFinding> CheckFilms(const Project& project, const FilmList& films, uint64_t sizeSectors,
                                     const FilmProber& probe) {
  std::vector<CheckFinding> findings;
  if (films.empty()) return findings;
  const int titleSets = FinishedTitleSetCount(project, films);
  std::vector<FittingTitle> titles(static_cast<std::size_t>(titleSets));
  for (FittingTitle& t : titles) {
    t.durationTicks = static_cast<int64_t>(PlainTitleOf(project).seconds * kFilmTicksPerSecond);
    t.audioRates = {192000};
  }
  for (const auto& [vts, film] : films.byTitleSet) {
    const FilmProbeSummary s = probe(film.hostPath);
    if (!s.opened) {
      findings.push_back(FilmFinding(vts, FindingKind::FilmUnreadable, FilmUnreadableText(film.hostPath, s.problem)));
      continue;
    }
    if (!s.hasVideo) {
      findings.push_back(FilmFinding(vts, FindingKind::FilmNoVideo, FilmNoVideoText(film.hostPath)));
      continue;
    }
    for (int64_t t : film.chapterTicks)
      if (t > 0 && t >= s.durationTicks)
        findings.push_back(
            FilmFinding(vts, FindingKind::ChapterPastEnd,
                        ChapterPastEndText(FilmTimeText(t), FilmTimeText(s.durationTicks), film.hostPath)));
    FittingTitle& title = titles[static_cast<std::size_t>(vts - 1)];
    title.durationTicks = s.durationTicks;
    std::vector<FilmAudioSummary> audio;
    for (std::size_t i = 0; i < s.audioCodecs.size(); ++i)
      audio.push_back({s.audioCodecs[i], s.audioChannels[i], s.audioSampleRates[i], s.audioBitRates[i]});
    title.audioRates = FinishedAudioRates(audio);
  }
  // The menus and information files are counted as a few megabytes.
  const int64_t rate = FittingVideoRate(titles, sizeSectors, 8 * 1024 * 1024);
  if (rate < kLowestFittingVideoRate)
    findings.push_back(FilmFinding(0, FindingKind::DiscDoesNotFit, FilmsDoNotFitText(rate)));
  if (!findings.empty() && findings.back().kind == FindingKind::DiscDoesNotFit)
    findings.back().item = FindingItem::None;
  return findings;
}

}  // namespace brambling

// The "タイトル映像の設定" window's values and rules: one row per title set
// 1 ... 99 with its film, what the film helper found in it, the aspect
// chosen and the chapter marks. The window shows these rows; the films
// themselves change only through StoreTitleFilms.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "disc/disc_check.h"
#include "film/film_helper_client.h"
#include "model/film_list.h"

namespace brambling {

// What is known of a row's film beyond the FilmList: the probe's answer, or
// what became of the probe.
struct FilmProbeState {
  enum class Stage { None, Probing, Probed, Failed } stage = Stage::None;
  film::FilmProbe probe;  // Probed
  std::string problem;    // Failed: the helper's message and its reason
};

struct TitleFilmsValues {
  FilmList films;
  std::map<int, FilmProbeState> probes;  // title set -> its probe

  bool operator==(const TitleFilmsValues&) const = default;
};

// The texts of one row as the window's table shows them (UTF-8).
struct TitleFilmRowTexts {
  std::string titleSet;  // "1" ... "99"
  std::string film;      // the film's file name, "" without one
  std::string duration;  // "h:mm:ss.fff", "" when not known
  std::string streams;   // "720x480 29.97fps / eng 2ch, jpn 6ch", or what the probe said
  std::string aspect;    // "自動", "4:3", "16:9"
  std::string chapters;  // "5 (0:00:00.000, 0:03:00.000, ...)"
};

// Opening: the films as they stand, nothing probed yet.
TitleFilmsValues TitleFilmsValuesOf(const FilmList& films);
// "OK": the window's films become the project's.
void StoreTitleFilms(const TitleFilmsValues& values, FilmList& films);

TitleFilmRowTexts TitleFilmRowTextsOf(const TitleFilmsValues& values, int vts);
// "720x480 29.97fps / eng 2ch, jpn 6ch" ("und" for an untagged stream;
// "音声なし" when the film has no audio).
std::string FilmStreamsText(const film::FilmProbe& probe);
// The aspect choice's name in the window: "自動", "4:3", "16:9".
const char* FilmAspectShown(FilmAspect aspect);

// A film chosen for title set vts (1..99): the row's chapters start again
// at 0 and its probe begins. False for a title set out of range.
bool ChooseTitleFilm(TitleFilmsValues& values, int vts, const std::string& hostPath);
// Several films dropped onto the window: one title set each, in order,
// from firstVts on, into title sets that have no film yet. Returns the
// title sets given, in order; films past title set 99 are left out.
std::vector<int> PlaceDroppedFilms(TitleFilmsValues& values, const std::vector<std::string>& hostPaths,
                                   int firstVts = 1);
// "解除": the row has no film.
void ClearTitleFilm(TitleFilmsValues& values, int vts);
// The probe's answer: the row's duration is the probed one.
void StoreProbeResult(TitleFilmsValues& values, int vts, const film::ProbeResult& result);

// "N分ごと": 0, N, 2N ... minutes before the end of the film (at most 99
// marks). Empty for N < 1 or an unknown duration.
std::vector<int64_t> ChaptersEvery(int minutes, int64_t durationTicks);
// One mark a line (or separated by commas), each "[h:]mm:ss[.fff]": the
// normal marks, or nullopt with the line that is not a time in badLine.
std::optional<std::vector<int64_t>> ParseChapterLines(const std::string& text, std::string* badLine = nullptr);
// The marks one a line, as ParseChapterLines reads them.
std::string ChapterLinesOf(const std::vector<int64_t>& ticks);
// Where the encoder starts the GOP of a mark: the 29.97 Hz frame the mark
// falls on (rounded to the nearest frame), in ticks.
int64_t GopStartTicks(int64_t markTicks);
// "0:03:00.000 → 0:02:59.980 (#5394)": the mark, and its GOP's start and frame.
std::string GopStartText(int64_t markTicks);

// The probe as the check reads it.
FilmProbeSummary CheckSummaryOf(const film::ProbeResult& result);

// The disc gauge: the finished disc's estimated size against the disc, and
// the average video rate that fills it.
struct DiscGauge {
  int64_t videoRate = 0;  // bits per second, at most kHighestAverageVideoRate
  uint64_t estimatedBytes = 0;
  uint64_t discBytes = 0;
  bool fits = true;     // the rate is at least kLowestFittingVideoRate
  std::string text;     // "推定 1.23 GB / 4.70 GB  平均 8.00 Mbit/s"
  std::string warning;  // the check's words when the disc cannot fit
};
// From the probed durations and audio of the films (a film not probed yet
// counts with its stored duration and one stereo stream); titleSets: the
// disc's title sets (FinishedTitleSetCount).
// plainTitleSeconds: the length of a title set's title without a film.
DiscGauge DiscGaugeOf(const TitleFilmsValues& values, int titleSets, uint64_t sizeSectors,
                      double plainTitleSeconds = 1);

}  // namespace brambling

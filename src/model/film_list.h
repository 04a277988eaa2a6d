// The films of the finished disc: per title set (1..99) at most one film of
// the user's, with its chapter marks and its aspect choice. They live beside
// the Project, not in it (the project file's layout has no place for them):
// for a .prj in the sidecar NAME.prj.films, for the project text in its
// "films" section.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brambling {

inline constexpr int kMaxFilmTitleSets = 99;
inline constexpr int kMaxFilmChapters = 99;
inline constexpr int64_t kFilmTicksPerSecond = 90000;

enum class FilmAspect { Auto, Standard4x3, Wide16x9 };

struct Film {
  std::string hostPath;  // absolute host path of the film
  // Chapter starts in 90 kHz ticks of the film's own time: ascending, no
  // duplicates, the first 0, at most 99.
  std::vector<int64_t> chapterTicks{0};
  FilmAspect aspect = FilmAspect::Auto;
  // The film's duration as it was probed when it was chosen (0: not known).
  int64_t durationTicks = 0;
};

struct FilmList {
  std::map<int, Film> byTitleSet;  // title set 1..99 -> its film

  bool empty() const { return byTitleSet.empty(); }
  const Film* Find(int vts) const {
    auto it = byTitleSet.find(vts);
    return it == byTitleSet.end() ? nullptr : &it->second;
  }
  bool operator==(const FilmList&) const = default;
};
inline bool operator==(const Film& a, const Film& b) {
  return a.hostPath == b.hostPath && a.chapterTicks == b.chapterTicks && a.aspect == b.aspect &&
         a.durationTicks == b.durationTicks;
}

// "auto", "4:3", "16:9"; nullopt for another name.
const char* FilmAspectName(FilmAspect aspect);
std::optional<FilmAspect> FilmAspectFromName(const std::string& name);

// Sorts the marks, drops duplicates and negative marks, puts 0 first.
std::vector<int64_t> NormalChapterTicks(std::vector<int64_t> ticks);

// "h:mm:ss.fff" of a tick count (rounded to the millisecond).
std::string FilmTimeText(int64_t ticks);
// "[h:]mm:ss[.fff]" (minutes and seconds below 60 after an hour or a
// minute field, up to three decimals) in ticks; nullopt for another text.
std::optional<int64_t> ParseFilmTime(const std::string& text);

// The list as JSON text (UTF-8): {"version": 1, "films": [{"vts", "video",
// "chapters" (ticks), "aspect", "durationTicks"}]}. Video paths are written
// relative to folder (absolute, ending in "/") when they lie inside it.
std::string FilmListToJson(const FilmList& films, const std::string& folder);
// Reads such a text; relative video paths are taken from folder. On failure
// returns false with the reason in error, and films is unchanged.
bool FilmListFromJson(const std::string& text, const std::string& folder, FilmList& films, std::string& error);

// The "films" list alone, as the sidecar and the project text write it.
// Chapter marks are read as ticks or as "[h:]mm:ss[.fff]" texts.
nlohmann::ordered_json FilmsToJsonList(const FilmList& films, const std::string& folder);
bool FilmsFromJsonList(const nlohmann::ordered_json& list, const std::string& folder, FilmList& films,
                       std::string& error);

// NAME.prj -> NAME.prj.films.
std::string FilmSidecarPath(const std::string& projectHostPath);

enum class FilmSidecarRead { None, Read, Broken };
// Reads the project's sidecar into films: None (no sidecar: films empty),
// Read, or Broken (films empty; error holds "HOSTPATH: reason").
FilmSidecarRead ReadFilmSidecar(const std::string& projectHostPath, FilmList& films, std::string& error);

// Writes the sidecar atomically; with no films the sidecar is removed. A
// sidecar there that cannot be read is first kept as NAME.prj.films.broken,
// so a save never costs films that a later fix could bring back.
bool WriteFilmSidecar(const std::string& projectHostPath, const FilmList& films);

}  // namespace brambling

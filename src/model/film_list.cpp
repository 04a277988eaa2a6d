#include "model/film_list.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/host_failure.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace brambling {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kFilmListVersion = 1;
constexpr const char* kBrokenSuffix = ".broken";

std::string Absolute(const std::string& path, const std::string& folder) {
  if (!path.empty() && path.front() == '/') return LexicallyNormalHostPath(path);
  return LexicallyNormalHostPath(folder + path);
}

}  // namespace

const char* FilmAspectName(FilmAspect aspect) {
  switch (aspect) {
    case FilmAspect::Standard4x3: return "4:3";
    case FilmAspect::Wide16x9: return "16:9";
    case FilmAspect::Auto: break;
  }
  return "auto";
}

std::optional<FilmAspect> FilmAspectFromName(const std::string& name) {
  if (name == "auto") return FilmAspect::Auto;
  if (name == "4:3") return FilmAspect::Standard4x3;
  if (name == "16:9") return FilmAspect::Wide16x9;
  return std::nullopt;
}

std::vector<int64_t> NormalChapterTicks(std::vector<int64_t> ticks) {
  std::erase_if(ticks, [](int64_t t) { return t < 0; });
  ticks.push_back(0);
  std::sort(ticks.begin(), ticks.end());
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  return ticks;
}

std::string FilmTimeText(int64_t ticks) {
  if (ticks < 0) ticks = 0;
  const int64_t ms = (ticks + 45) / 90;
  char text[40];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

std::string FilmListToJson(const FilmList& films, const std::string& folder) {
  Json list = Json::array();
  for (const auto& [vts, film] : films.byTitleSet) {
    Json entry;
    entry["vts"] = vts;
    entry["video"] = HostPathRelativeTo(film.hostPath, folder);
    entry["chapters"] = film.chapterTicks;
    entry["aspect"] = FilmAspectName(film.aspect);
    entry["durationTicks"] = film.durationTicks;
    list.push_back(std::move(entry));
  }
  Json root;
  root["version"] = kFilmListVersion;
  root["films"] = std::move(list);
  return root.dump(2) + "\n";
}

bool FilmListFromJson(const std::string& text, const std::string& folder, FilmList& films, std::string& error) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const std::exception& e) {
    error = std::string("not JSON: ") + e.what();
    return false;
  }
  FilmList read;
  try {
    if (!root.is_object()) throw std::runtime_error("the text is no object");
    if (root.value("version", 0) != kFilmListVersion) throw std::runtime_error("version is not 1");
    const Json& list = root.at("films");
    if (!list.is_array()) throw std::runtime_error("films is no list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& entry = list[i];
      const std::string where = "films[" + std::to_string(i) + "]";
      if (!entry.is_object()) throw std::runtime_error(where + " is no object");
      const int vts = entry.at("vts").get<int>();
      if (vts < 1 || vts > kMaxFilmTitleSets) throw std::runtime_error(where + ".vts is not 1..99");
      if (read.byTitleSet.count(vts)) throw std::runtime_error(where + ": title set " + std::to_string(vts) + " twice");
      Film film;
      const std::string video = entry.at("video").get<std::string>();
      if (video.empty()) throw std::runtime_error(where + ".video is empty");
      film.hostPath = Absolute(video, folder);
      if (entry.contains("chapters")) {
        std::vector<int64_t> ticks = entry.at("chapters").get<std::vector<int64_t>>();
        for (int64_t t : ticks)
          if (t < 0) throw std::runtime_error(where + ".chapters: a negative mark");
        film.chapterTicks = NormalChapterTicks(std::move(ticks));
        if (film.chapterTicks.size() > kMaxFilmChapters)
          throw std::runtime_error(where + ".chapters: more than 99 chapters");
      }
      if (entry.contains("aspect")) {
        std::optional<FilmAspect> aspect = FilmAspectFromName(entry.at("aspect").get<std::string>());
        if (!aspect) throw std::runtime_error(where + ".aspect is not auto, 4:3 or 16:9");
        film.aspect = *aspect;
      }
      film.durationTicks = std::max<int64_t>(0, entry.value("durationTicks", int64_t{0}));
      read.byTitleSet[vts] = std::move(film);
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  films = std::move(read);
  return true;
}

std::string FilmSidecarPath(const std::string& projectHostPath) { return projectHostPath + ".films"; }

FilmSidecarRead ReadFilmSidecar(const std::string& projectHostPath, FilmList& films, std::string& error) {
  films = {};
  const std::string path = AbsoluteNormalHostPath(FilmSidecarPath(projectHostPath));
  if (!HostPathExists(path)) return FilmSidecarRead::None;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  if (!bytes) {
    const std::optional<HostFailure> failure = LastHostFailure();
    error = path + ": " + (failure ? failure->reason : std::string("cannot be read"));
    return FilmSidecarRead::Broken;
  }
  std::string reason;
  if (!FilmListFromJson(std::string(bytes->begin(), bytes->end()), HostFolderOf(path), films, reason)) {
    error = path + ": " + reason;
    return FilmSidecarRead::Broken;
  }
  return FilmSidecarRead::Read;
}

bool WriteFilmSidecar(const std::string& projectHostPath, const FilmList& films) {
  const std::string path = AbsoluteNormalHostPath(FilmSidecarPath(projectHostPath));
  if (HostFileExists(path)) {
    FilmList old;
    std::string error;
    if (ReadFilmSidecar(projectHostPath, old, error) == FilmSidecarRead::Broken) {
      std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
      if (bytes && !ReplaceWholeFile(path + kBrokenSuffix, bytes->data(), bytes->size())) return false;
    }
  }
  if (films.empty()) {
    if (HostFileExists(path)) return DeleteHostFile(path);
    return true;
  }
  const std::string text = FilmListToJson(films, HostFolderOf(path));
  return ReplaceWholeFile(path, text.data(), text.size());
}

}  // namespace brambling

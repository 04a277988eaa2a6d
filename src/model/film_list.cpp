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

std::optional<int64_t> ParseFilmTime(const std::string& text) {
  // Fields separated by ':' (one to three), the last with an optional fraction.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
  std::string& last = fields.back();
  int64_t fractionTicks = 0;
  if (const std::size_t dot = last.find('.'); dot != std::string::npos) {
    const std::string digits = last.substr(dot + 1);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int64_t ms = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      ms = ms * 10 + (c - '0');
    }
    for (std::size_t i = digits.size(); i < 3; ++i) ms *= 10;
    fractionTicks = ms * 90;
    last.resize(dot);
  }
  int64_t total = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (f.empty() || f.size() > 6) return std::nullopt;
    int64_t v = 0;
    for (char c : f) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    if (i > 0 && (f.size() != 2 || v >= 60)) return std::nullopt;
    total = total * 60 + v;
  }
  return total * kFilmTicksPerSecond + fractionTicks;
}

nlohmann::ordered_json FilmsToJsonList(const FilmList& films, const std::string& folder) {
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
  return list;
}

std::string FilmListToJson(const FilmList& films, const std::string& folder) {
  Json root;
  root["version"] = kFilmListVersion;
  root["films"] = FilmsToJsonList(films, folder);
  return root.dump(2) + "\n";
}

bool FilmsFromJsonList(const nlohmann::ordered_json& list, const std::string& folder, FilmList& films,
                       std::string& error) {
  FilmList read;
  try {
    if (!list.is_array()) throw std::runtime_error("films is no list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& entry = list[i];
      const std::string where = "films[" + std::to_string(i) + "]";
      if (!entry.is_object()) throw std::runtime_error(where + " is no object");
      for (const auto& item : entry.items())
        if (item.key() != "vts" && item.key() != "video" && item.key() != "chapters" && item.key() != "aspect" &&
            item.key() != "durationTicks")
          throw std::runtime_error(where + ": unknown key \"" + item.key() + "\"");
      if (!entry.contains("vts") || !entry["vts"].is_number_integer())
        throw std::runtime_error(where + ".vts: a title set number 1..99 is needed");
      const int64_t vts = entry["vts"].get<int64_t>();
      if (vts < 1 || vts > kMaxFilmTitleSets) throw std::runtime_error(where + ".vts is not 1..99");
      if (read.byTitleSet.count(static_cast<int>(vts)))
        throw std::runtime_error(where + ": title set " + std::to_string(vts) + " twice");
      Film film;
      if (!entry.contains("video") || !entry["video"].is_string() || entry["video"].get<std::string>().empty())
        throw std::runtime_error(where + ".video: a file name is needed");
      film.hostPath = Absolute(entry["video"].get<std::string>(), folder);
      if (entry.contains("chapters")) {
        const Json& marks = entry["chapters"];
        if (!marks.is_array()) throw std::runtime_error(where + ".chapters is no list");
        std::vector<int64_t> ticks;
        for (const Json& mark : marks) {
          std::optional<int64_t> t;
          if (mark.is_number_integer()) t = mark.get<int64_t>();
          if (mark.is_string()) t = ParseFilmTime(mark.get<std::string>());
          if (!t || *t < 0)
            throw std::runtime_error(where + ".chapters: " + mark.dump() + " is no time (ticks or [h:]mm:ss[.fff])");
          ticks.push_back(*t);
        }
        film.chapterTicks = NormalChapterTicks(std::move(ticks));
        if (film.chapterTicks.size() > kMaxFilmChapters)
          throw std::runtime_error(where + ".chapters: more than 99 chapters");
      }
      if (entry.contains("aspect")) {
        std::optional<FilmAspect> aspect;
        if (entry["aspect"].is_string()) aspect = FilmAspectFromName(entry["aspect"].get<std::string>());
        if (!aspect) throw std::runtime_error(where + ".aspect is not \"auto\", \"4:3\" or \"16:9\"");
        film.aspect = *aspect;
      }
      if (entry.contains("durationTicks")) {
        if (!entry["durationTicks"].is_number_integer() || entry["durationTicks"].get<int64_t>() < 0)
          throw std::runtime_error(where + ".durationTicks is no tick count");
        film.durationTicks = entry["durationTicks"].get<int64_t>();
      }
      read.byTitleSet[static_cast<int>(vts)] = std::move(film);
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  films = std::move(read);
  return true;
}

bool FilmListFromJson(const std::string& text, const std::string& folder, FilmList& films, std::string& error) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const std::exception& e) {
    error = std::string("not JSON: ") + e.what();
    return false;
  }
  if (!root.is_object() || !root.contains("version") || root["version"] != kFilmListVersion) {
    error = "no film list of version 1";
    return false;
  }
  if (!root.contains("films")) {
    error = "no films list";
    return false;
  }
  return FilmsFromJsonList(root["films"], folder, films, error);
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

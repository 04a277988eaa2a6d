/*
 * Stores a title as indented JSON and loads it again, using nlohmann::json. WriteTitleStreams
 * builds the whole document in memory and hands it to the disk in one call. ReadTitleStreams fills
 * a local value, checks it and only then moves it to the caller, so a failed read leaves the
 * caller's title as it was. The two meet only in the key names and the aspect and coding words,
 * which have to change on both sides together. inPlace and brokenLinkGops are not stored, so they
 * are empty after a read.
 */
#include "film/title_streams.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/host_files.h"

namespace brambling::film {

namespace {

using Json = nlohmann::json;

// Anything but Wide16x9 is written as 4:3, so a new enumerator needs its own word here and in the
// reader.
const char* AspectName(DisplayAspect aspect) { return aspect == DisplayAspect::Wide16x9 ? "16:9" : "4:3"; }
const char* CodingName(AudioCoding coding) { return coding == AudioCoding::Lpcm ? "lpcm" : "ac3"; }

// With the manifest /out/t1/title.json, "video.m2v" becomes /out/t1/video.m2v, while an absolute
// name passes unchanged. An empty name stays empty; joined, it would turn into the folder's path.
std::string Resolved(const std::string& name, const std::string& manifestPath) {
  std::filesystem::path path(name);
  if (path.is_absolute() || name.empty()) return name;
  return (std::filesystem::path(manifestPath).parent_path() / path).string();
}

}  // namespace

// File names are stored exactly as given, so a relative one must already be relative to the
// manifest's folder. error is set only when false is returned.
bool WriteTitleStreams(const std::string& manifestPath, const TitleStreams& title, std::string& error) {
  Json video = {{"file", title.video.file},
                {"aspect", AspectName(title.video.aspect)},
                {"width", title.video.width},
                {"height", title.video.height},
                {"bit_rate", title.video.bitRate},
                {"max_bit_rate", title.video.maxBitRate},
                {"frames", title.video.frameCount},
                {"fields", title.video.fieldCount}};
  // Made an array explicitly, so that a title without sound is stored as [] and not as null.
  Json audio = Json::array();
  for (const AudioStreamInfo& stream : title.audio) {
    audio.push_back({{"file", stream.file},
                     {"coding", CodingName(stream.coding)},
                     {"channels", stream.channels},
                     {"lfe", stream.lfe},
                     {"sample_rate", stream.sampleRate},
                     {"bit_rate", stream.bitRate},
                     {"language", stream.language},
                     {"start_offset_ticks", stream.startOffsetTicks}});
  }
  Json root = {{"video", video},
               {"audio", audio},
               {"chapter_frames", title.chapterFrames},
               {"duration_ticks", title.durationTicks},
               {"remultiplexed", title.remultiplexed}};
  // Left out when empty; the reader puts an empty string in place of the missing key.
  if (!title.notRemultiplexedBecause.empty()) root["not_remultiplexed_because"] = title.notRemultiplexedBecause;
  const std::string text = root.dump(2) + "\n";
  if (!WriteWholeFile(manifestPath, text.data(), text.size())) {
    error = manifestPath + ": cannot be written";
    return false;
  }
  return true;
}

bool ReadTitleStreams(const std::string& manifestPath, TitleStreams& title, std::string& error) {
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(manifestPath);
  if (!bytes) {
    error = manifestPath + ": cannot be read";
    return false;
  }
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // it leaves by the same exit as valid JSON of another shape, such as a list.
  const Json root = Json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) {
    error = manifestPath + ": not a title description";
    return false;
  }
  // at() throws on a missing key and get() on a wrong type; both reach the handler below, whose
  // message carries the library's own text.
  try {
    TitleStreams read;
    const Json& video = root.at("video");
    read.video.file = Resolved(video.at("file").get<std::string>(), manifestPath);
    // Any word other than 16:9 is read as 4:3 without an error; the audio coding below likewise
    // falls back to AC-3.
    read.video.aspect = video.at("aspect").get<std::string>() == "16:9" ? DisplayAspect::Wide16x9
                                                                         : DisplayAspect::Standard4x3;
    read.video.width = video.at("width").get<int>();
    read.video.height = video.at("height").get<int>();
    read.video.bitRate = video.at("bit_rate").get<int64_t>();
    read.video.maxBitRate = video.at("max_bit_rate").get<int64_t>();
    read.video.frameCount = video.at("frames").get<int64_t>();
    read.video.fieldCount = video.at("fields").get<int64_t>();
    for (const Json& stream : root.at("audio")) {
      AudioStreamInfo info;
      info.file = Resolved(stream.at("file").get<std::string>(), manifestPath);
      info.coding = stream.at("coding").get<std::string>() == "lpcm" ? AudioCoding::Lpcm : AudioCoding::Ac3;
      info.channels = stream.at("channels").get<int>();
      info.lfe = stream.at("lfe").get<bool>();
      info.sampleRate = stream.at("sample_rate").get<int>();
      info.bitRate = stream.at("bit_rate").get<int>();
      info.language = stream.at("language").get<std::string>();
      info.startOffsetTicks = stream.at("start_offset_ticks").get<int64_t>();
      read.audio.push_back(std::move(info));
    }
    read.chapterFrames = root.at("chapter_frames").get<std::vector<int64_t>>();
    read.durationTicks = root.at("duration_ticks").get<int64_t>();
    // The default stands in only for an absent key: one that is present with the wrong type still
    // throws.
    read.remultiplexed = root.value("remultiplexed", false);
    read.notRemultiplexedBecause = root.value("not_remultiplexed_because", std::string());
    // Eight audio streams pass and nine fail; the chapter list needs at least one entry, and the
    // first must be frame 0.
    if (read.audio.size() > static_cast<std::size_t>(kMaxAudioStreams) || read.chapterFrames.empty() ||
        read.chapterFrames.front() != 0) {
      error = manifestPath + ": not a title description";
      return false;
    }
    title = std::move(read);
    return true;
  } catch (const Json::exception& failure) {
    error = manifestPath + ": " + failure.what();
    return false;
  }
}

}  // namespace brambling::film

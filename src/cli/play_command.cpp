// brambling play VIDEO_TS [--keys up,down,enter,wait:3,...] [--snap DIR]
//   [--json] [--range full|studio] [--home DIR]
//
// Plays a disc from First Play as a player does (the preview engine over
// libdvdnav, in the preview helper process) and applies the keys, one at each still the disc rests in.
// Prints one line per state: where playback is (domain, title set, title,
// chapter, program chain, cell), the buttons and the highlight; a line per
// key with what it did; and how the run ended: playback stopped, the keys
// ran out at a still that waits forever, or 1,000 navigation steps went by
// without a still. --snap writes every still as shown, and the picture after
// every key applied there (the new selection; for enter, the activated
// button), as PNG files numbered in order; without --snap the video is
// not decoded at all. A disc that makes the player abort, crash or stall
// ends the helper only: the run ends with "end error", the reason on
// stderr and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "platform/host_files.h"
#include "platform/rasteriser_backend.h"
#include "preview_client/preview_session.h"

namespace brambling::cli {

namespace {

constexpr const char* kUsage =
    "play VIDEO_TS [--keys up,down,left,right,enter,menu,title,next,prev,stop,wait:SECONDS,point:X:Y,click:X:Y] "
    "[--snap DIR] [--json] [--range full|studio] [--home DIR]";
// Limit that ends a run on a disc which keeps navigating without resting. It is compared with
// vmSteps counted from the last still, so each still gives the disc a full 1,000 steps again.
constexpr long kStepsWithoutStill = 1000;

// One word of --keys after parsing. kind tells which fields count: remote for Remote, seconds for
// Wait, x and y for Point and Click; the others keep their defaults.
struct ScriptKey {
  enum class Kind { Remote, Wait, Point, Click } kind = Kind::Remote;
  RemoteKey remote = RemoteKey::Enter;
  int seconds = 0;
  int x = 0, y = 0;
  std::string name;  // as written
};

// Accepts plain decimal digits from 0 to limit: no sign, no spaces, not empty. The cap of five
// characters comes first and keeps n at 99999 at most, so the sum cannot overflow an int. Leading
// zeros count towards the five: "00007" is 7, "000007" is refused.
std::optional<int> SmallNumber(const std::string& text, int limit) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > limit) return std::nullopt;
  return n;
}

std::optional<ScriptKey> ParseKey(const std::string& word) {
  ScriptKey key;
  key.name = word;
  if (RemoteKeyNamed(word, &key.remote)) return key;
  if (word.rfind("wait:", 0) == 0) {
    const auto seconds = SmallNumber(word.substr(5), 3600);
    if (!seconds) return std::nullopt;
    key.kind = ScriptKey::Kind::Wait;
    key.seconds = *seconds;
    return key;
  }
  for (const auto& [prefix, kind] : {std::pair{"point:", ScriptKey::Kind::Point}, {"click:", ScriptKey::Kind::Click}}) {
    const std::string start = prefix;
    if (word.rfind(start, 0) != 0) continue;
    const std::string rest = word.substr(start.size());
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto x = SmallNumber(rest.substr(0, colon), 719), y = SmallNumber(rest.substr(colon + 1), 575);
    if (!x || !y) return std::nullopt;
    key.kind = kind;
    key.x = *x;
    key.y = *y;
    return key;
  }
  return std::nullopt;
}

// Splits at commas and stops at the first word that is no key, putting it in *bad. Empty text
// gives an empty list. The loop lets at reach text.size(), so a trailing comma yields one more,
// empty word: "up," fails with *bad empty instead of passing as "up".
std::optional<std::vector<ScriptKey>> ParseKeys(const std::string& text, std::string* bad) {
  std::vector<ScriptKey> keys;
  std::size_t at = 0;
  while (at <= text.size() && !text.empty()) {
    const std::size_t comma = text.find(',', at);
    const std::string word = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    auto key = ParseKey(word);
    if (!key) {
      *bad = word;
      return std::nullopt;
    }
    keys.push_back(*key);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return keys;
}

// The ordered type keeps the fields in the order written here. The highlight's area and colours
// are left out when its kind is None, and "still" is left out when there is no still, so a reader
// must treat them as optional.
nlohmann::ordered_json StateJson(const PlaybackState& s) {
  nlohmann::ordered_json j = {{"domain", PlaybackDomainName(s.domain)},
                              {"titleSet", s.titleSet},
                              {"title", s.title},
                              {"chapter", s.chapter},
                              {"pgc", s.pgc},
                              {"cell", s.cell},
                              {"buttons", s.buttons.size()},
                              {"button", s.selectedButton},
                              {"aspect", s.aspect == DisplayAspect::SixteenByNine ? "16:9" : "4:3"}};
  nlohmann::ordered_json highlight = {{"kind", HighlightKindName(s.highlight)}};
  if (s.highlight != HighlightKind::None) {
    const HighlightArea& a = s.highlightArea;
    highlight["x0"] = a.x0;
    highlight["y0"] = a.y0;
    highlight["x1"] = a.x1;
    highlight["y1"] = a.y1;
    char colours[16];
    // Eight hex digits and the terminating zero need nine of the sixteen bytes.
    std::snprintf(colours, sizeof colours, "%08X", a.colours);
    highlight["colours"] = colours;
  }
  j["highlight"] = highlight;
  // The endless value is tested first so that it comes out as a word and not as a count of
  // seconds; "still" is therefore either a string or a number.
  if (s.still == kEndlessStill)
    j["still"] = "endless";
  else if (s.still > 0)
    j["still"] = s.still;
  return j;
}

// The text form of the same state, without the aspect and the highlight colours. The button is
// shown as selected/total, so "button 2/4" is button 2 of four.
std::string StateText(const PlaybackState& s) {
  std::string text = std::string(PlaybackDomainName(s.domain)) + " title-set " + std::to_string(s.titleSet) +
                     " title " + std::to_string(s.title) + " chapter " + std::to_string(s.chapter) + " pgc " +
                     std::to_string(s.pgc) + " cell " + std::to_string(s.cell) + " button " +
                     std::to_string(s.selectedButton) + "/" + std::to_string(s.buttons.size()) + " highlight " +
                     HighlightKindName(s.highlight);
  if (s.highlight != HighlightKind::None) {
    const HighlightArea& a = s.highlightArea;
    text += " " + std::to_string(a.x0) + "," + std::to_string(a.y0) + "-" + std::to_string(a.x1) + "," +
            std::to_string(a.y1);
  }
  if (s.still == kEndlessStill)
    text += " still endless";
  else if (s.still > 0)
    text += " still " + std::to_string(s.still) + "s";
  return text;
}

// Writes the picture as shown, at its stored size, with the pixel aspect of
// its display aspect in the PNG's physical-size chunk.
bool WriteSnapshot(const ShownPicture& picture, SampleRange range, const std::string& path) {
  const std::vector<uint8_t> rgb = ToRgb(picture, range);
  constexpr int kDotsPerMetre = 2835;  // 72 dpi down the picture
  PngPicture png{rgb.data(), picture.width, picture.height, std::ptrdiff_t{picture.width} * 3,
                 PngPicture::Pixels::Rgb24};
  png.dotsPerMetreY = kDotsPerMetre;
  png.dotsPerMetreX = kDotsPerMetre * picture.width / picture.DisplayWidth();
  std::string bytes;
  return EncodePng(png, bytes) && WriteWholeFile(path, bytes.data(), bytes.size());
}

class Reporter {
 public:
  Reporter(bool json, std::optional<std::string> snapFolder, SampleRange range)
      : json_(json), snapFolder_(std::move(snapFolder)), range_(range) {}

  // One state line; with a snapshot label, a snapshot named after it when
  // there is a folder.
  bool Line(const char* event, PreviewSession& preview, const std::string& extra, const std::string& snapLabel = "",
            const nlohmann::ordered_json& fields = nlohmann::ordered_json::object()) {
    std::string snapPath;
    if (!snapLabel.empty() && snapFolder_) {
      char name[64];
      std::snprintf(name, sizeof name, "%03d-", ++snaps_);
      std::string label = snapLabel;
      for (char& c : label)
        if (c == ':') c = '-';
      snapPath = *snapFolder_ + "/" + name + label + ".png";
      if (!WriteSnapshot(preview.picture(), range_, snapPath)) {
        std::fprintf(stderr, "brambling play: cannot write %s\n", snapPath.c_str());
        return false;
      }
    }
    if (json_) {
      nlohmann::ordered_json j = {{"event", event}};
      j.update(fields);
      j.update(StateJson(preview.state()));
      if (!snapPath.empty()) j["snap"] = snapPath;
      std::printf("%s\n", j.dump().c_str());
    } else {
      std::string text = std::string(event) + " ";
      if (!extra.empty()) text += extra + " | ";
      text += StateText(preview.state());
      if (!snapPath.empty()) text += " snap " + snapPath;
      std::printf("%s\n", text.c_str());
    }
    std::fflush(stdout);
    return true;
  }

  // keysLeft is in the JSON even when it is 0, whereas the text form mentions it only when keys
  // remain.
  void End(const char* reason, const std::string& text, std::size_t keysLeft) {
    if (json_) {
      nlohmann::ordered_json j = {{"event", "end"}, {"reason", reason}, {"keysLeft", keysLeft}};
      if (!text.empty()) j["text"] = text;
      std::printf("%s\n", j.dump().c_str());
    } else {
      std::string line = std::string("end ") + reason;
      if (!text.empty()) line += ": " + text;
      if (keysLeft) line += " (" + std::to_string(keysLeft) + " keys left)";
      std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
  }

 private:
  bool json_;
  std::optional<std::string> snapFolder_;
  SampleRange range_;
  int snaps_ = 0;
};

int Usage(const std::string& problem) {
  std::fprintf(stderr, "brambling play: %s\nusage: brambling %s\n", problem.c_str(), kUsage);
  return kExitUsage;
}

int Play(const CliArgs& args) {
  if (args.positional.size() != 1) return Usage("one VIDEO_TS folder is needed");
  std::vector<ScriptKey> keys;
  if (auto text = args.Get("--keys")) {
    std::string bad;
    auto parsed = ParseKeys(*text, &bad);
    if (!parsed) return Usage("unknown key '" + bad + "'");
    keys = std::move(*parsed);
  }
  SampleRange range = SampleRange::Full;
  if (auto v = args.Get("--range")) {
    if (*v == "studio")
      range = SampleRange::Studio;
    else if (*v != "full")
      return Usage("--range takes full or studio");
  }
  if (ProgramDirectoryFor(args).empty()) return kExitFailure;
  std::optional<std::string> snapFolder = args.Get("--snap");
  if (snapFolder) {
    if (!MakeHostFolders(*snapFolder)) {
      std::fprintf(stderr, "brambling play: cannot make the folder %s\n", snapFolder->c_str());
      return kExitFailure;
    }
  }

  std::string error;
  PreviewSessionOptions options;
  // Without snapshots nobody looks at the pictures.
  options.decodeVideo = snapFolder.has_value();
  std::unique_ptr<PreviewSession> preview = PreviewSession::Open(args.positional[0], &error, nullptr, options);
  if (!preview) {
    std::fprintf(stderr, "brambling play: %s\n", error.c_str());
    return kExitFailure;
  }

  Reporter report(args.Has("--json"), snapFolder, range);
  std::size_t next = 0;
  long mark = 0;      // navigation steps at the last still or key
  int remaining = 0;  // seconds left of a timed still
  for (;;) {
    const PreviewEvent event = preview->Next();
    const PlaybackState& state = preview->state();
    switch (event.kind) {
      case PreviewEventKind::Stop: report.End("stopped", "", keys.size() - next); return kExitOk;
      case PreviewEventKind::Error:
        report.End("error", event.error, keys.size() - next);
        std::fprintf(stderr, "brambling play: %s\n", event.error.c_str());
        return kExitFailure;
      case PreviewEventKind::CellChange:
      case PreviewEventKind::TitleSetChange:
        if (!report.Line(PreviewEventName(event.kind), *preview, "")) return kExitFailure;
        break;
      case PreviewEventKind::Still: {
        if (event.newStill) {
          remaining = state.still;
          if (!report.Line("still", *preview, "", "still")) return kExitFailure;
        }
        mark = state.vmSteps;
        if (next == keys.size()) {
          if (state.still == kEndlessStill) {
            report.End("keys-done", "the disc waits at this still", 0);
            return kExitOk;
          }
          preview->EndStill();  // a timed still runs out by itself
          break;
        }
        const ScriptKey& key = keys[next++];
        KeyOutcome outcome;
        switch (key.kind) {
          case ScriptKey::Kind::Wait:
            outcome.accepted = true;
            if (state.still != kEndlessStill && key.seconds >= remaining) {
              outcome.text = "the still ran out";
              preview->EndStill();
            } else {
              if (state.still != kEndlessStill) remaining -= key.seconds;
              outcome.text = "the still stays";
            }
            break;
          case ScriptKey::Kind::Remote: outcome = preview->Press(key.remote); break;
          case ScriptKey::Kind::Point: outcome = preview->PointAt(key.x, key.y); break;
          case ScriptKey::Kind::Click: outcome = preview->ClickAt(key.x, key.y); break;
        }
        const nlohmann::ordered_json fields = {
            {"key", key.name}, {"result", outcome.text}, {"accepted", outcome.accepted}};
        const std::string snap = key.kind == ScriptKey::Kind::Wait ? "" : key.name;
        if (!report.Line("key", *preview, key.name + ": " + outcome.text, snap, fields)) return kExitFailure;
        break;
      }
      case PreviewEventKind::Picture:
      case PreviewEventKind::Highlight: break;
    }
    if (state.vmSteps - mark >= kStepsWithoutStill) {
      report.End("no-still", "1,000 navigation steps without a still", keys.size() - next);
      return kExitOk;
    }
  }
}

int RunPlay(const CliArgs& args) {
  try {
    return Play(args);
  } catch (const std::exception& e) {  // a failure of ours, not the disc's
    std::fprintf(stderr, "brambling play: %s\n", e.what());
    return kExitFailure;
  }
}

// The list names the options that take no value; --keys, --snap and --range are read with one.
const CliCommandRegistrar kRegistrar({"play", kUsage, {"--json"}, &RunPlay});

}  // namespace

}  // namespace brambling::cli

#include "playback/preview_protocol.h"

#include <cstdio>

namespace brambling {

namespace {

PlaybackDomain DomainNamed(const std::string& name) {
  for (PlaybackDomain domain : {PlaybackDomain::FirstPlay, PlaybackDomain::VideoManagerMenu,
                                PlaybackDomain::TitleSetMenu, PlaybackDomain::Title})
    if (name == PlaybackDomainName(domain)) return domain;
  return PlaybackDomain::Stopped;
}

HighlightKind HighlightNamed(const std::string& name) {
  if (name == HighlightKindName(HighlightKind::Selected)) return HighlightKind::Selected;
  if (name == HighlightKindName(HighlightKind::Activated)) return HighlightKind::Activated;
  return HighlightKind::None;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string CommandHexDigits(const std::array<uint8_t, 8>& command) {
  char text[17];
  for (std::size_t i = 0; i < command.size(); ++i) std::snprintf(text + 2 * i, 3, "%02X", command[i]);
  return std::string(text, 16);
}

std::optional<std::array<uint8_t, 8>> CommandFromHexDigits(const std::string& digits) {
  if (digits.size() != 16) return std::nullopt;
  std::array<uint8_t, 8> command{};
  for (std::size_t i = 0; i < command.size(); ++i) {
    const int high = HexValue(digits[2 * i]), low = HexValue(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    command[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return command;
}

nlohmann::json PlaybackStateJson(const PlaybackState& s) {
  nlohmann::json buttons = nlohmann::json::array();
  for (const PreviewButton& b : s.buttons)
    buttons.push_back({b.x0, b.y0, b.x1, b.y1, b.up, b.down, b.left, b.right, b.colourSet, b.autoAction,
                       CommandHexDigits(b.command)});
  const HighlightArea& a = s.highlightArea;
  return {{"domain", PlaybackDomainName(s.domain)},
          {"titleSet", s.titleSet},
          {"title", s.title},
          {"chapter", s.chapter},
          {"pgc", s.pgc},
          {"program", s.program},
          {"cell", s.cell},
          {"navSector", s.navSector},
          {"buttons", buttons},
          {"button", s.selectedButton},
          {"highlight", HighlightKindName(s.highlight)},
          {"area", {a.shown, a.x0, a.y0, a.x1, a.y1, a.colours}},
          {"still", s.still},
          {"stillSerial", s.stillSerial},
          {"aspect", s.aspect == DisplayAspect::SixteenByNine ? "16:9" : "4:3"},
          {"vmSteps", s.vmSteps}};
}

PlaybackState PlaybackStateOf(const nlohmann::json& j) {
  PlaybackState s;
  s.domain = DomainNamed(j.at("domain").get<std::string>());
  s.titleSet = j.at("titleSet").get<int>();
  s.title = j.at("title").get<int>();
  s.chapter = j.at("chapter").get<int>();
  s.pgc = j.at("pgc").get<int>();
  s.program = j.at("program").get<int>();
  s.cell = j.at("cell").get<int>();
  s.navSector = j.at("navSector").get<uint32_t>();
  for (const nlohmann::json& b : j.at("buttons")) {
    PreviewButton button;
    button.x0 = b.at(0).get<int>();
    button.y0 = b.at(1).get<int>();
    button.x1 = b.at(2).get<int>();
    button.y1 = b.at(3).get<int>();
    button.up = b.at(4).get<int>();
    button.down = b.at(5).get<int>();
    button.left = b.at(6).get<int>();
    button.right = b.at(7).get<int>();
    button.colourSet = b.at(8).get<int>();
    button.autoAction = b.at(9).get<bool>();
    button.command = CommandFromHexDigits(b.at(10).get<std::string>()).value_or(std::array<uint8_t, 8>{});
    s.buttons.push_back(button);
  }
  s.selectedButton = j.at("button").get<int>();
  s.highlight = HighlightNamed(j.at("highlight").get<std::string>());
  const nlohmann::json& a = j.at("area");
  s.highlightArea.shown = a.at(0).get<bool>();
  s.highlightArea.x0 = a.at(1).get<int>();
  s.highlightArea.y0 = a.at(2).get<int>();
  s.highlightArea.x1 = a.at(3).get<int>();
  s.highlightArea.y1 = a.at(4).get<int>();
  s.highlightArea.colours = a.at(5).get<uint32_t>();
  s.still = j.at("still").get<int>();
  s.stillSerial = j.at("stillSerial").get<int>();
  s.aspect = j.at("aspect").get<std::string>() == "16:9" ? DisplayAspect::SixteenByNine : DisplayAspect::FourByThree;
  s.vmSteps = j.at("vmSteps").get<long>();
  return s;
}

nlohmann::json PreviewEventJson(const PreviewEvent& event, const PlaybackState& state) {
  nlohmann::json j = {{"reply", "event"},
                      {"event", PreviewEventName(event.kind)},
                      {"newStill", event.newStill},
                      {"state", PlaybackStateJson(state)}};
  if (event.kind == PreviewEventKind::Error) {
    j["error"] = event.error;
    j["failure"] = PreviewFailureName(event.failure);
  }
  return j;
}

PreviewEvent PreviewEventOf(const nlohmann::json& j) {
  PreviewEvent event;
  event.kind = PreviewEventNamed(j.at("event").get<std::string>());
  event.newStill = j.at("newStill").get<bool>();
  if (event.kind == PreviewEventKind::Error) {
    event.error = j.value("error", std::string());
    event.failure = PreviewFailureNamed(j.value("failure", std::string()));
  }
  return event;
}

nlohmann::json KeyOutcomeJson(const KeyOutcome& outcome, const PlaybackState& state) {
  return {{"reply", "outcome"},
          {"accepted", outcome.accepted},
          {"button", outcome.button},
          {"activated", outcome.activated},
          {"command", CommandHexDigits(outcome.command)},
          {"text", outcome.text},
          {"state", PlaybackStateJson(state)}};
}

KeyOutcome KeyOutcomeOf(const nlohmann::json& j) {
  KeyOutcome outcome;
  outcome.accepted = j.at("accepted").get<bool>();
  outcome.button = j.at("button").get<int>();
  outcome.activated = j.at("activated").get<bool>();
  outcome.command = CommandFromHexDigits(j.at("command").get<std::string>()).value_or(std::array<uint8_t, 8>{});
  outcome.text = j.at("text").get<std::string>();
  return outcome;
}

}  // namespace brambling

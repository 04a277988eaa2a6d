#include "edit/dialog_fields.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "edit/edit_messages.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

namespace {

std::vector<std::string> Numbered(int first, int last) {
  std::vector<std::string> texts;
  for (int i = first; i <= last; ++i) texts.push_back(NumberText(i));
  return texts;
}

constexpr int kForcedSpecials[4] = {0, kForcedFirstMenuButton, kForcedFirstLinkButton, kForcedLastLinkButton};

}  // namespace

std::string NumberText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

int NumberOf(std::string_view text) { return ReadDecimalField(text); }

ColourFields ColourFieldsOf(int32_t colourWord) {
  const uint32_t w = static_cast<uint32_t>(colourWord);
  return {NumberText((w >> 16) & 0xFF), NumberText((w >> 8) & 0xFF), NumberText(w & 0xFF)};
}

int32_t ColourWordOf(const ColourFields& fields) {
  const uint32_t r = static_cast<uint32_t>(ClampInt(NumberOf(fields.red), 0, 255));
  const uint32_t g = static_cast<uint32_t>(ClampInt(NumberOf(fields.green), 0, 255));
  const uint32_t b = static_cast<uint32_t>(ClampInt(NumberOf(fields.blue), 0, 255));
  return static_cast<int32_t>((r << 16) | (g << 8) | b);
}

bool IsFullPath(std::string_view path) { return path.size() >= 3 && path[1] == ':' && path[2] == '\\'; }

std::string DosPathOfTyped(std::string_view typed, const DriveMap& drives) {
  const bool fromRoot = typed.starts_with('/');
  const bool fromHome = typed == "~" || typed.starts_with("~/");
  if (!fromRoot && !fromHome) return std::string(typed);
  const std::optional<std::string> utf8 = Cp932ToUtf8(typed);
  if (!utf8) return std::string(typed);
  std::string host = *utf8;
  if (fromHome) {
    const auto& list = drives.drives();
    const auto home = std::find_if(list.begin(), list.end(), [](const DriveMap::Drive& d) { return d.letter == 'C'; });
    if (home == list.end()) return std::string(typed);
    host = home->root + (host.size() > 1 ? host.substr(1) : std::string());
  }
  return drives.ToDos(host).value_or(std::string(typed));
}

std::vector<std::string> CharactersOutsideCp932(std::string_view utf8) {
  std::vector<std::string> outside;
  for (std::size_t at = 0; at < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string one(utf8.substr(at, length));
    at += length;
    if (Utf8ToCp932(one)) continue;
    if (std::find(outside.begin(), outside.end(), one) == outside.end()) outside.push_back(one);
  }
  return outside;
}

std::string CharactersOutsideCp932Text(const std::vector<std::string>& characters) {
  std::string list;
  for (const std::string& c : characters) list += (list.empty() ? "" : " ") + c;
  return kOutsideCp932Lead + list + kOutsideCp932Tail;
}

int FontSizeAt(int entry) {
  entry = ClampInt(entry, 0, kFontSizeCount - 1);
  return entry < 5 ? 8 + entry : 14 + 2 * (entry - 5);
}

int FontSizeEntryOf(int size) {
  for (int e = 0; e < kFontSizeCount; ++e)
    if (FontSizeAt(e) == size) return e;
  return 0;
}

std::vector<std::string> FontSizeTexts() {
  std::vector<std::string> texts;
  for (int e = 0; e < kFontSizeCount; ++e) texts.push_back(NumberText(FontSizeAt(e)));
  return texts;
}

std::vector<std::string> IndividualSizeTexts() {
  std::vector<std::string> texts = {kNotSetWord};
  for (const std::string& size : FontSizeTexts()) texts.push_back(size);
  return texts;
}

int IndividualSizeEntryOf(int size) {
  for (int e = 0; e < kFontSizeCount; ++e)
    if (FontSizeAt(e) == size) return e + 1;
  return 0;
}

int IndividualSizeAt(int entry) { return entry <= 0 ? 0 : FontSizeAt(entry - 1); }

std::vector<std::string> TransparencyTexts() {
  std::vector<std::string> texts = {kTransparentWord};
  for (const std::string& n : Numbered(1, 14)) texts.push_back(n);
  texts.push_back(kOpaqueWord);
  return texts;
}

std::vector<std::string> EmphasisWidthTexts() { return Numbered(1, 16); }

std::vector<std::string> FrameKindTexts() { return {std::begin(kFrameKindWords), std::end(kFrameKindWords)}; }

std::vector<std::string> HighlightTexts() { return {std::begin(kHighlightWords), std::end(kHighlightWords)}; }

std::vector<std::string> ItemsPerLineTexts() { return Numbered(1, 36); }

std::vector<std::string> ForcedSelectTexts() {
  std::vector<std::string> texts = {kNotSetWord};
  texts.insert(texts.end(), std::begin(kForcedSelectSpecialWords), std::end(kForcedSelectSpecialWords));
  for (const std::string& n : Numbered(1, 36)) texts.push_back(n);
  return texts;
}

int ForcedSelectValueAt(int entry) {
  entry = ClampInt(entry, 0, kForcedSelectEntries - 1);
  return entry < 4 ? kForcedSpecials[entry] : entry - 3;
}

int ForcedSelectEntryOf(int32_t value) {
  for (int e = 0; e < 4; ++e)
    if (kForcedSpecials[e] == value) return e;
  if (value >= 1 && value <= 36) return value + 3;
  return 0;
}

std::vector<std::string> DecorationTexts() { return {std::begin(kDecorationWords), std::end(kDecorationWords)}; }

std::vector<std::string> StyleTexts() { return {std::begin(kStyleWords), std::end(kStyleWords)}; }

AppearanceFields AppearanceFieldsOf(const AppearanceWords& w, const Project& project) {
  AppearanceFields f;
  const int fontCount = ClampInt(project.fontCount, 0, kMaxFonts);
  for (int i = 0; i < fontCount; ++i) f.fontNames.push_back(Cp932ToUtf8Lossy(FieldText(project.fontNames[i])));
  f.fontEntry = ClampInt(w.font, 0, fontCount > 0 ? fontCount - 1 : 0);
  f.fontSizeEntry = FontSizeEntryOf(w.fontSize);
  f.leftMargin = NumberText(w.leftMargin);
  for (int bit = 0; bit < kStyleFlagCount; ++bit) f.style[bit] = (w.style >> bit) & 1;
  f.textColour = ColourFieldsOf(w.textColour);
  f.backColour = ColourFieldsOf(w.backColour);
  f.transparencyEntry = ClampInt(w.backTransparency, 0, kTransparencyCount - 1);
  const uint32_t decoration = static_cast<uint32_t>(w.decoration);
  const int kind = static_cast<int>((decoration >> 16) & 0xFF);
  f.decorationKind = kind < kDecorationKindCount ? kind : 0;
  f.emphasisWidthEntry = static_cast<int>(decoration & 0x0F);
  f.frameKindEntry = static_cast<int>((decoration >> 4) & 0x0F);
  return f;
}

AppearanceWords AppearanceWordsOf(const AppearanceFields& f) {
  AppearanceWords w;
  w.font = f.fontEntry;
  w.fontSize = FontSizeAt(f.fontSizeEntry);
  w.leftMargin = NumberOf(f.leftMargin);
  w.style = 0;
  for (int bit = 0; bit < kStyleFlagCount; ++bit)
    if (f.style[bit]) w.style |= 1 << bit;
  w.backColour = ColourWordOf(f.backColour);
  w.backTransparency = ClampInt(f.transparencyEntry, 0, kTransparencyCount - 1);
  w.textColour = ColourWordOf(f.textColour);
  w.decoration = ClampInt(f.decorationKind, 0, kDecorationKindCount - 1) * 65536 +
                 ClampInt(f.emphasisWidthEntry, 0, 15) + 16 * ClampInt(f.frameKindEntry, 0, 15);
  return w;
}

}  // namespace brambling

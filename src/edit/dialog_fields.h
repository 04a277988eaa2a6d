// The field conventions and shared lists of the item dialogs: number and
// colour fields as the texts the user types, the font, size, transparency,
// decoration and highlight lists, and the appearance fields that labels,
// menu buttons and link buttons have in common.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brambling {

struct Project;
class DriveMap;

// --- Fields -------------------------------------------------------------

// A number as a field shows it.
std::string NumberText(int value);
// A number field: decimal, blanks first, an optional sign, digits up to the
// first other character; empty is 0.
int NumberOf(std::string_view text);

// R, G, B fields of a ColourWord (0x00RRGGBB; the flag byte is not shown).
struct ColourFields {
  std::string red = "0";
  std::string green = "0";
  std::string blue = "0";
  bool operator==(const ColourFields&) const = default;
};
ColourFields ColourFieldsOf(int32_t colourWord);
// Each component limited to 0..255; the flag byte is 0.
int32_t ColourWordOf(const ColourFields& fields);

// Picture paths must be full paths: the second character ":" and the third "\".
bool IsFullPath(std::string_view path);

// A path typed into a path field (CP932): on this host a text that begins
// with "/" or "~/" (or is "~") is a full host path, and becomes its DOS
// path through the drive map; any other text, and a host path the map
// cannot name, is returned as typed for the usual validation.
std::string DosPathOfTyped(std::string_view typed, const DriveMap& drives);

// The characters of a UTF-8 text that a project text (CP932) cannot hold,
// each once, in the order they first occur.
std::vector<std::string> CharactersOutsideCp932(std::string_view utf8);
// The message of a dialog that would store them; it stays open.
std::string CharactersOutsideCp932Text(const std::vector<std::string>& characters);

// --- Lists (texts UTF-8) ---------------------------------------------------

inline constexpr int kFontSizeCount = 35;
// 8, 9, 10, 11, 12, 14, 16, ... 72.
int FontSizeAt(int entry);
// The entry showing size, else 0 (the first).
int FontSizeEntryOf(int size);
std::vector<std::string> FontSizeTexts();
// "個別★": "無効" (0), then the 35 sizes (entry e is size FontSizeAt(e - 1)).
std::vector<std::string> IndividualSizeTexts();
int IndividualSizeEntryOf(int size);
int IndividualSizeAt(int entry);

inline constexpr int kTransparencyCount = 16;
std::vector<std::string> TransparencyTexts();   // " 透過", "1" ... "14", " 不透過"
std::vector<std::string> EmphasisWidthTexts();  // "1" ... "16"
std::vector<std::string> FrameKindTexts();      // "細線-灰色" ... "太線-白"
std::vector<std::string> HighlightTexts();      // "矩形領域", "文字のみ"
std::vector<std::string> ItemsPerLineTexts();   // "1" ... "36"

// "強制選択ﾎﾞﾀﾝ番号：": "無効", "先頭のメニューボタン 通常", "先頭のリンクボタン",
// "末尾のリンクボタン", "1" ... "36"; stored 0, 256, 257, 258, 1 ... 36.
inline constexpr int kForcedSelectEntries = 40;
std::vector<std::string> ForcedSelectTexts();
int ForcedSelectValueAt(int entry);
// A stored value no entry shows is shown as "無効".
int ForcedSelectEntryOf(int32_t value);

// --- Decoration and style -------------------------------------------------

// Radio buttons in DecorationKind order.
inline constexpr int kDecorationKindCount = 7;
inline constexpr int kDecorationEmphasis3D = 5;
inline constexpr int kDecorationThickFrame = 6;
std::vector<std::string> DecorationTexts();  // "なし", "淡色枠", "影", ...

// Style check boxes: bold, italic, underline, shadow (StyleFlags bits 0..3).
inline constexpr int kStyleFlagCount = 4;
std::vector<std::string> StyleTexts();  // "太字", "ｲﾀﾘｯｸ", "下線", "影"

// What labels, menu buttons and link buttons show alike.
struct AppearanceFields {
  int fontEntry = 0;      // index into fontNames
  int fontSizeEntry = 0;  // FontSizeAt
  std::string leftMargin = "0";
  std::array<bool, kStyleFlagCount> style{};
  ColourFields textColour;
  ColourFields backColour;
  int transparencyEntry = 15;
  int decorationKind = 0;      // radio 0..6
  int emphasisWidthEntry = 0;  // bits 0-3
  int frameKindEntry = 0;      // bits 4-7
  // The font-name list: the project's fontNames in order, UTF-8.
  std::vector<std::string> fontNames;

  // "強調幅：" only with "3D強調", "種類：" only with "太枠".
  bool EmphasisWidthEnabled() const { return decorationKind == kDecorationEmphasis3D; }
  bool FrameKindEnabled() const { return decorationKind == kDecorationThickFrame; }
  bool operator==(const AppearanceFields&) const = default;
};

// The stored words of one item's appearance (the picture flag of the
// background word aside).
struct AppearanceWords {
  int32_t font = 0;
  int32_t fontSize = 0;
  int32_t leftMargin = 0;
  int32_t style = 0;
  int32_t backColour = 0;
  int32_t backTransparency = 0;
  int32_t textColour = 0;
  int32_t decoration = 0;
};
// The font entry is limited to the project's fontCount names.
AppearanceFields AppearanceFieldsOf(const AppearanceWords& words, const Project& project);
// The words the fields give; the left margin as typed (the caller limits it
// to the box width once the box is clamped).
AppearanceWords AppearanceWordsOf(const AppearanceFields& fields);

}  // namespace brambling

// Appearance codes shared by the model, the renderer, the item dialogs and
// the highlight writer: colour words, style flags, transparency, decoration
// words and the highlight mode.
#pragma once

#include <cstdint>

namespace brambling {

// ColourWord: 0x00RRGGBB; the top byte carries flags in some fields.
inline constexpr uint32_t kColourMask = 0x00FFFFFF;
inline constexpr uint32_t kUsePictureFlag = 0x80000000u;     // page and label background
inline constexpr uint32_t kHighlightModeFlag = 0x01000000u;  // selectColour of the buttons
inline constexpr uint32_t kShadowColour = 0x202020;
// Compositing compares colours without the two low bits of each channel.
inline constexpr uint32_t kCompareMask = 0xFCFCFC;

inline uint32_t ColourOf(int32_t word) { return static_cast<uint32_t>(word) & kColourMask; }
inline bool UsesPicture(int32_t word) { return (static_cast<uint32_t>(word) & kUsePictureFlag) != 0; }

// StyleFlags.
inline constexpr int32_t kStyleBold = 1 << 0;
inline constexpr int32_t kStyleItalic = 1 << 1;
inline constexpr int32_t kStyleUnderline = 1 << 2;
inline constexpr int32_t kStyleShadow = 1 << 3;

// Transparency level: 0 " 透過" (invisible box) .. 15 " 不透過" (opaque).
inline constexpr int kOpaque = 15;

enum class HighlightMode : int {
  WholeBox = 0,  // "矩形領域"
  TextOnly = 1,  // "文字のみ"
};
inline HighlightMode HighlightModeOf(int32_t selectColour) {
  return (static_cast<uint32_t>(selectColour) & kHighlightModeFlag) ? HighlightMode::TextOnly : HighlightMode::WholeBox;
}

// Decoration word: bits 16-23 kind, bits 4-7 frame kind, bits 0-3 emphasis
// width index (width = index + 1).
enum class DecorationKind : int {
  None = 0,        // "なし"
  LightFrame = 1,  // "淡色枠"
  ShadowEdge = 2,  // "影"
  Gradation1 = 3,  // "ｸﾞﾗﾃﾞｰｼｮﾝ1"
  Gradation2 = 4,  // "ｸﾞﾗﾃﾞｰｼｮﾝ2"
  Emphasis3D = 5,  // "3D強調"
  ThickFrame = 6,  // "太枠"
};

struct Decoration {
  int kind = 0;  // a DecorationKind value; any other value draws nothing
  int frameKind = 0;
  int widthIndex = 0;
};
inline Decoration DecodeDecoration(int32_t word) {
  const uint32_t w = static_cast<uint32_t>(word);
  return {static_cast<int>((w >> 16) & 0xFF), static_cast<int>((w >> 4) & 0xF), static_cast<int>(w & 0xF)};
}

}  // namespace brambling

// The font list "bl_font.txt" in the program directory: one face name per
// line, up to 12 lines, appended to the four built-in names.
#pragma once

#include <string>
#include <string_view>

#include "model/project.h"

namespace brambling {

inline constexpr const char* kFontListFileName = "bl_font.txt";
inline constexpr int kFontListLines = kMaxFonts - kBuiltInFonts;  // 12

// Line i (0-based, i < 12) of text becomes fontNames[4 + i] and raises
// fontCount. Only a real line break ("\n" or "\r\n") is removed; a name
// longer than 127 bytes is cut on a character boundary. An empty line gives
// an empty name and still counts. text is a person's text (CP932 or UTF-8).
void AppendFontNames(Project& project, std::string_view text);

// Reads program directory + "bl_font.txt"; a missing or unreadable file
// leaves the built-in names.
void LoadFontList(Project& project, const std::string& programDirectoryHost);

}  // namespace brambling

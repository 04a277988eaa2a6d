// Shift-JIS (code page 932) scanning: a lead byte and its trail byte are one
// unit for every scan, split, upper-casing and comparison.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brambling {

inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length of a NUL-terminated text held in a fixed field: stops at the
// field's end when no NUL is there.
std::size_t FieldLength(const char* field, std::size_t fieldSize);
inline std::string_view FieldText(const char* field, std::size_t fieldSize) {
  return {field, FieldLength(field, fieldSize)};
}
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}
// Writes text into a fixed field, NUL-terminated, cut on a character
// boundary if it does not fit. The rest of the field is left as it was.
void SetFieldText(char* field, std::size_t fieldSize, std::string_view text);
template <std::size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  SetFieldText(field, N, text);
}

// Longest prefix of text of at most maxBytes bytes that does not end in the
// middle of a two-byte character.
std::size_t SjisCutLength(std::string_view text, std::size_t maxBytes);

// Position of the last backslash that is a character of its own, or npos.
std::size_t SjisFindLastBackslash(std::string_view text);
// Whether text ends in a backslash that is not a trail byte.
bool SjisEndsWithBackslash(std::string_view text);

// Splits a slot text at every "//" (line break when drawn).
std::vector<std::string_view> SplitAtDoubleSlash(std::string_view text);

// ASCII letters upper-cased; two-byte characters kept as they are.
std::string SjisToUpper(std::string_view text);
// Equality without regard to ASCII case; two-byte characters compare exactly.
bool SjisEqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace brambling

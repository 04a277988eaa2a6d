// DOS path rules kept inside the program: drive letter, colon, backslash,
// code page 932 bytes, at most 259 bytes.
#pragma once

#include <string>
#include <string_view>

namespace brambling {

inline constexpr std::size_t kMaxDosPath = 259;

// "X:\" at the start.
bool IsFullDosPath(std::string_view path);
// Appends a backslash unless one (not a trail byte) ends the path already;
// an empty path becomes "\".
std::string EnsureTrailingBackslash(std::string_view path);
// Folder part including its last backslash ("" when there is none).
std::string_view DosFolderOf(std::string_view path);
// Name after the last backslash.
std::string_view DosNameOf(std::string_view path);

}  // namespace brambling

#include "base/dos_path.h"

#include "base/sjis.h"

namespace brambling {

bool IsFullDosPath(std::string_view path) {
  if (path.size() < 3) return false;
  char d = path[0];
  bool letter = (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
  return letter && path[1] == ':' && path[2] == '\\';
}

std::string EnsureTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (!SjisEndsWithBackslash(path)) out += '\\';
  return out;
}

std::string_view DosFolderOf(std::string_view path) {
  std::size_t slash = SjisFindLastBackslash(path);
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string_view DosNameOf(std::string_view path) {
  std::size_t slash = SjisFindLastBackslash(path);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace brambling

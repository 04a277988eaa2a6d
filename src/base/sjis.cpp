#include "base/sjis.h"

#include <cstring>

namespace brambling {

std::size_t FieldLength(const char* field, std::size_t fieldSize) {
  const void* nul = std::memchr(field, 0, fieldSize);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : fieldSize;
}

std::size_t SjisCutLength(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t unit = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + unit > maxBytes) break;
    i += unit;
  }
  return i;
}

void SetFieldText(char* field, std::size_t fieldSize, std::string_view text) {
  if (fieldSize == 0) return;
  std::size_t n = SjisCutLength(text, fieldSize - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::size_t SjisFindLastBackslash(std::string_view text) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      ++i;
    } else if (text[i] == '\\') {
      found = i;
    }
  }
  return found;
}

bool SjisEndsWithBackslash(std::string_view text) {
  return !text.empty() && SjisFindLastBackslash(text) == text.size() - 1;
}

std::vector<std::string_view> SplitAtDoubleSlash(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      i += 2;
    } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      lines.push_back(text.substr(start, i - start));
      i += 2;
      start = i;
    } else {
      ++i;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::string SjisToUpper(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsSjisLeadByte(c) && i + 1 < out.size()) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

bool SjisEqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SjisToUpper(a) == SjisToUpper(b);
}

}  // namespace brambling

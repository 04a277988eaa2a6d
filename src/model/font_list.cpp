/*
 * Adds face names from a text file behind the built-in ones. LoadFontList reads the file and hands
 * its bytes to AppendFontNames, which converts the whole text and then cuts it into lines.
 */
#include "model/font_list.h"

#include <optional>
#include <vector>

#include "base/sjis.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace brambling {

void AppendFontNames(Project& project, std::string_view text) {
  const std::string cp932 = PersonTextToCp932(text);
  std::string_view rest = cp932;
  // A break after the last name adds no entry, as nothing is left then.
  for (int i = 0; i < kFontListLines && !rest.empty(); ++i) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    // SetFieldText keeps a 127-byte name and its terminator inside the entry,
    // never half a two-byte character.
    SetFieldText(project.fontNames[kBuiltInFonts + i], line);
    // Set from i, not incremented, so a second call overwrites the earlier names.
    project.fontCount = kBuiltInFonts + i + 1;
  }
}

void LoadFontList(Project& project, const std::string& programDirectoryHost) {
  // The directory must end in its separator; none is added.
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(programDirectoryHost + kFontListFileName);
  if (!bytes) return;
  AppendFontNames(project, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace brambling

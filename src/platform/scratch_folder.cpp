#include "platform/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>

namespace brambling {

std::optional<ScratchFolder> ScratchFolder::Create() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/brambling-XXXXXX";
  if (!mkdtemp(pattern.data())) return std::nullopt;
  return ScratchFolder(pattern + "/");
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace brambling

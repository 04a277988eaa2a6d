#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brambling {

namespace {

std::string madeFolder;

void RemoveMadeFolder() {
  std::error_code ignored;
  if (!madeFolder.empty()) std::filesystem::remove_all(madeFolder, ignored);
}

bool IsPrivateFolder(const char* path) {
  struct stat st;
  return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

void EnsureRuntimeFolder() {
  if (!madeFolder.empty() || IsPrivateFolder(std::getenv("XDG_RUNTIME_DIR"))) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/brambling-runtime-XXXXXX";
  if (!::mkdtemp(pattern.data())) return;  // Qt then says why itself
  madeFolder = pattern;
  ::setenv("XDG_RUNTIME_DIR", madeFolder.c_str(), 1);
  std::atexit(RemoveMadeFolder);
}

}  // namespace brambling

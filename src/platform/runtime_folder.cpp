#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace brambling {

namespace {

std::string madeFolder;
pid_t madeBy = 0;

// Only the process that made the folder removes it: a forked child that
// exits leaves its parent's folder alone.
void RemoveMadeFolder() {
  if (madeFolder.empty() || ::getpid() != madeBy) return;
  std::error_code ignored;
  std::filesystem::remove_all(madeFolder, ignored);
}

bool IsPrivateFolder(const char* path) {
  struct stat st;
  return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// The folder itself, not a link to one, this user's and entered by this
// user alone, as Qt wants it.
bool IsOwnRuntimeFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 0777) == 0700;
}

}  // namespace

std::string UserRuntimeFolderPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/brambling-runtime-" + std::to_string(::geteuid());
}

void EnsureRuntimeFolder() {
  if (!madeFolder.empty() || IsPrivateFolder(std::getenv("XDG_RUNTIME_DIR"))) return;
  const std::string shared = UserRuntimeFolderPath();
  if ((::mkdir(shared.c_str(), 0700) == 0 || errno == EEXIST) && IsOwnRuntimeFolder(shared)) {
    ::setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    return;
  }
  std::string pattern = shared + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return;  // Qt then says why itself
  madeFolder = pattern;
  madeBy = ::getpid();
  ::setenv("XDG_RUNTIME_DIR", madeFolder.c_str(), 1);
  std::atexit(RemoveMadeFolder);
}

}  // namespace brambling

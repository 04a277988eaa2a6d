// Side files by host path: existence, size, time, folders, and the path
// arithmetic of the command line.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host_failure.h"

namespace brambling {

bool HostFileExists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool HostPathExists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0;
}

bool DeleteHostFile(const std::string& hostPath) {
  // Only a plain file or a link: a device or folder of that name stays.
  struct stat st;
  if (::lstat(hostPath.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
  ClearHostFailure();
  if (::unlink(hostPath.c_str()) == 0) return true;
  NoteHostFailure(hostPath, errno);
  return false;
}

std::optional<uint64_t> HostFileSize(const std::string& hostPath) {
  std::optional<HostFile> file = HostFile::OpenForReading(hostPath);
  return file ? file->Size() : std::nullopt;
}

bool HostFolderExists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> HostFolderNames(const std::string& hostPath) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(hostPath, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

bool RenameHostPath(const std::string& fromHostPath, const std::string& toHostPath) {
  ClearHostFailure();
  if (std::rename(fromHostPath.c_str(), toHostPath.c_str()) == 0) return true;
  NoteHostFailure(toHostPath, errno);
  return false;
}

bool ExchangeHostPaths(const std::string& firstHostPath, const std::string& secondHostPath) {
  ClearHostFailure();
  if (::renameat2(AT_FDCWD, firstHostPath.c_str(), AT_FDCWD, secondHostPath.c_str(), RENAME_EXCHANGE) == 0) return true;
  NoteHostFailure(secondHostPath, errno);
  return false;
}

bool RemoveHostTree(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::remove_all(hostPath, error);
  struct stat st;
  return ::lstat(hostPath.c_str(), &st) != 0;
}

bool MakeHostFolders(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::create_directories(hostPath, error);
  return HostFolderExists(hostPath);
}

std::optional<int64_t> HostLastWriteTime(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::optional<HostFileVersion> HostFileVersionOf(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  HostFileVersion version;
  version.device = static_cast<uint64_t>(st.st_dev);
  version.inode = static_cast<uint64_t>(st.st_ino);
  version.size = static_cast<uint64_t>(st.st_size);
  version.lastWrite = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return version;
}

std::optional<std::string> AbsoluteHostPath(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(hostPath, error);
  if (error) return std::nullopt;
  return absolute.string();
}

std::string LexicallyNormalHostPath(const std::string& hostPath) {
  return std::filesystem::path(hostPath).lexically_normal().string();
}

std::string ReplaceHostExtension(const std::string& hostPath, const std::string& extension) {
  return std::filesystem::path(hostPath).replace_extension(extension).string();
}

}  // namespace brambling

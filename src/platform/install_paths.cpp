#include "platform/install_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/jpeg_module.h"

namespace brambling {

namespace {

void AddOnce(std::vector<std::string>& list, const std::filesystem::path& path) {
  const std::string normal = path.lexically_normal().string();
  if (std::find(list.begin(), list.end(), normal) == list.end()) list.push_back(normal);
}

}  // namespace

std::string ExecutableFolder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return {};
  return self.parent_path().string();
}

std::vector<std::string> JpegModuleCandidates() { return HelperProgramCandidates(kJpegModuleFileName); }

std::vector<std::string> HelperProgramCandidates(const std::string& fileName) {
  std::vector<std::string> candidates;
  if (const std::string folder = ExecutableFolder(); !folder.empty()) {
    AddOnce(candidates, std::filesystem::path(folder) / fileName);
    AddOnce(candidates, std::filesystem::path(folder) / ".." / "lib" / "brambling" / fileName);
  }
#ifdef BRAMBLING_LIBDIR
  AddOnce(candidates, std::filesystem::path(BRAMBLING_LIBDIR) / fileName);
#endif
  return candidates;
}

std::optional<std::string> FindHelperProgram(const std::string& fileName) {
  for (const std::string& candidate : HelperProgramCandidates(fileName)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> FindInstalledFile(const std::string& programDirectoryHost, const std::string& name) {
  std::vector<std::string> places;
  if (!programDirectoryHost.empty()) AddOnce(places, std::filesystem::path(programDirectoryHost) / name);
  if (const std::string folder = ExecutableFolder(); !folder.empty()) {
    AddOnce(places, std::filesystem::path(folder) / name);
    AddOnce(places, std::filesystem::path(folder) / ".." / "share" / "brambling" / name);
  }
#ifdef BRAMBLING_SHAREDIR
  AddOnce(places, std::filesystem::path(BRAMBLING_SHAREDIR) / name);
#endif
  for (const std::string& place : places) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return std::nullopt;
}

}  // namespace brambling

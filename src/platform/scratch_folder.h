// A folder of this process's own under the system's temporary folder
// ($TMPDIR, else /tmp), removed with everything in it when the object goes.
#pragma once

#include <optional>
#include <string>

namespace brambling {

class ScratchFolder {
 public:
  // nullopt when none can be made.
  static std::optional<ScratchFolder> Create();
  ScratchFolder(ScratchFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ScratchFolder(const ScratchFolder&) = delete;
  ~ScratchFolder();
  // The host path, ending in "/".
  const std::string& path() const { return path_; }

 private:
  explicit ScratchFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace brambling

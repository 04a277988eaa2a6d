// The JPEG conversion module, loaded by full path (never through a search
// path): int JpegToBmp(const char* jpegPath, const char* bmpPath).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brambling {

inline constexpr const char* kJpegModuleFileName = "bl_ext.so";

// Why no module came back: the build names the two cases differently.
enum class JpegModuleFailure { None, CannotLoad, NoEntryPoint };

class JpegModule {
 public:
  // The first of JpegModuleCandidates() that exists (install_paths.h).
  // tried receives the full path that failed, or every candidate when none
  // exists.
  static std::unique_ptr<JpegModule> LoadDefault(JpegModuleFailure* failure = nullptr,
                                                 std::vector<std::string>* tried = nullptr);
  // From one full host path; null when it cannot be loaded or lacks JpegToBmp.
  static std::unique_ptr<JpegModule> LoadFrom(const std::string& hostPath, JpegModuleFailure* failure = nullptr);
  ~JpegModule();

  // Host paths; 0 on success. A failure leaves the JPEG's path and the
  // module's reason (its optional JpegLastError entry) in the host failure
  // record.
  int JpegToBmp(const std::string& jpegHostPath, const std::string& bmpHostPath) const;
  const std::string& path() const { return path_; }

 private:
  JpegModule() = default;
  void* handle_ = nullptr;
  int (*entry_)(const char*, const char*) = nullptr;
  const char* (*lastError_)() = nullptr;
  std::string path_;
};

}  // namespace brambling

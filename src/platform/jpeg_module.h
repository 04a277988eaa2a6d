// The JPEG conversion module, loaded by full path (never through a search
// path): int JpegToBmp(const char* jpegPath, const char* bmpPath), and when
// the module has it the same conversion into memory, JpegToRows
// (platform/jpeg_module_abi.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/jpeg_module_abi.h"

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

  // Whether the module converts into memory as well.
  bool HasRowEntry() const { return rowsEntry_ != nullptr; }
  // The BMP's pixels row by row from the top, 24 bits (grey as three equal
  // levels): size(width, height) once, then row(bgr) per row; either
  // returning false stops the conversion. 0 on success; non-zero on a
  // failure, a stop, or a module without the entry.
  struct RowCallbacks {
    std::function<bool(uint32_t width, uint32_t height)> size;
    std::function<bool(const uint8_t* bgr)> row;
  };
  int JpegToRows(const std::string& jpegHostPath, const RowCallbacks& callbacks) const;

  // Held by whoever converts into a file and reads it back, so that two
  // threads do not share the one conversion file.
  std::mutex& conversionFileLock() const { return conversionFileLock_; }

  const std::string& path() const { return path_; }

 private:
  JpegModule() = default;
  void* handle_ = nullptr;
  JpegToBmpEntry entry_ = nullptr;
  JpegToRowsEntry rowsEntry_ = nullptr;
  const char* (*lastError_)() = nullptr;
  std::string path_;
  mutable std::mutex conversionFileLock_;
};

}  // namespace brambling

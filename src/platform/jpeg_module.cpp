// Loads the JPEG conversion module by its full path only: a name without a
// folder would make the loader search the library path.
#include "platform/jpeg_module.h"

#include <dlfcn.h>

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_failure.h"
#include "platform/install_paths.h"

namespace brambling {

std::unique_ptr<JpegModule> JpegModule::LoadDefault(JpegModuleFailure* failure, std::vector<std::string>* tried) {
  const std::vector<std::string> candidates = JpegModuleCandidates();
  for (const std::string& path : candidates) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    if (tried) *tried = {path};
    return LoadFrom(path, failure);
  }
  if (tried) *tried = candidates;
  std::string looked;
  for (const std::string& path : candidates) looked += (looked.empty() ? "" : ", ") + path;
  NoteHostFailure(kJpegModuleFileName, "not found (looked for " + looked + ")");
  if (failure) *failure = JpegModuleFailure::CannotLoad;
  return nullptr;
}

std::unique_ptr<JpegModule> JpegModule::LoadFrom(const std::string& hostPath, JpegModuleFailure* failure) {
  if (failure) *failure = JpegModuleFailure::CannotLoad;
  if (hostPath.empty() || hostPath.front() != '/') return nullptr;
  ClearHostFailure();
  void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    NoteHostFailure(hostPath, std::string(why ? why : "cannot be loaded"));
    return nullptr;
  }
  void* symbol = dlsym(handle, "JpegToBmp");
  if (!symbol) {
    NoteHostFailure(hostPath, std::string("has no entry point JpegToBmp"));
    dlclose(handle);
    if (failure) *failure = JpegModuleFailure::NoEntryPoint;
    return nullptr;
  }
  if (failure) *failure = JpegModuleFailure::None;
  std::unique_ptr<JpegModule> module(new JpegModule());
  module->handle_ = handle;
  module->entry_ = reinterpret_cast<JpegToBmpEntry>(symbol);
  module->rowsEntry_ = reinterpret_cast<JpegToRowsEntry>(dlsym(handle, "JpegToRows"));
  module->lastError_ = reinterpret_cast<const char* (*)()>(dlsym(handle, "JpegLastError"));
  module->path_ = hostPath;
  return module;
}

JpegModule::~JpegModule() {
  if (handle_) dlclose(handle_);
}

int JpegModule::JpegToBmp(const std::string& jpegHostPath, const std::string& bmpHostPath) const {
  if (!entry_) return 1;
  ClearHostFailure();
  const int result = entry_(jpegHostPath.c_str(), bmpHostPath.c_str());
  if (result != 0) {
    const char* why = lastError_ ? lastError_() : nullptr;
    NoteHostFailure(jpegHostPath, why && *why
                                      ? std::string(why)
                                      : "the conversion module " + path_ + " gave code " + std::to_string(result));
  }
  return result;
}

int JpegModule::JpegToRows(const std::string& jpegHostPath, const RowCallbacks& callbacks) const {
  if (!rowsEntry_ || !callbacks.size || !callbacks.row) return 1;
  // The callbacks run inside the module's C frames: an exception stops the
  // conversion there and is thrown again here.
  struct Context {
    const RowCallbacks& callbacks;
    std::exception_ptr error;
  } context{callbacks, nullptr};
  JpegRowSink sink;
  sink.context = &context;
  sink.size = [](void* c, unsigned width, unsigned height) -> int {
    try {
      return static_cast<Context*>(c)->callbacks.size(width, height) ? 0 : 1;
    } catch (...) {
      static_cast<Context*>(c)->error = std::current_exception();
      return 1;
    }
  };
  sink.row = [](void* c, const unsigned char* bgr) -> int {
    try {
      return static_cast<Context*>(c)->callbacks.row(bgr) ? 0 : 1;
    } catch (...) {
      static_cast<Context*>(c)->error = std::current_exception();
      return 1;
    }
  };
  ClearHostFailure();
  const int result = rowsEntry_(jpegHostPath.c_str(), &sink);
  if (context.error) std::rethrow_exception(context.error);
  if (result != 0) {
    const char* why = lastError_ ? lastError_() : nullptr;
    NoteHostFailure(jpegHostPath, why && *why
                                      ? std::string(why)
                                      : "the conversion module " + path_ + " gave code " + std::to_string(result));
  }
  return result;
}

}  // namespace brambling

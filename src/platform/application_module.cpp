#include "platform/application_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/install_paths.h"

namespace brambling {

ApplicationEntry LoadApplicationModule(std::string& why) {
  const std::vector<std::string> candidates = HelperProgramCandidates(kApplicationModuleFileName);
  for (const std::string& candidate : candidates) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) continue;
    // Never unloaded: Qt's objects live until the process ends.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      why = reason ? reason : candidate;
      return nullptr;
    }
    if (void* entry = dlsym(handle, kApplicationEntryName)) return reinterpret_cast<ApplicationEntry>(entry);
    why = candidate + ": no " + kApplicationEntryName;
    return nullptr;
  }
  why = std::string(kApplicationModuleFileName) + " not found:";
  for (const std::string& candidate : candidates) why += " " + candidate;
  return nullptr;
}

}  // namespace brambling

#include "platform/module_entry.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/install_paths.h"

namespace brambling {

void* LoadModuleEntry(const std::string& fileName, const char* entryName, std::string& why) {
  const std::vector<std::string> candidates = HelperProgramCandidates(fileName);
  for (const std::string& candidate : candidates) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) continue;
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      why = reason ? reason : candidate;
      return nullptr;
    }
    if (void* entry = dlsym(handle, entryName)) return entry;
    why = candidate + ": no " + entryName;
    return nullptr;
  }
  why = fileName + " not found:";
  for (const std::string& candidate : candidates) why += " " + candidate;
  return nullptr;
}

}  // namespace brambling

#include "platform/application_module.h"

#include "platform/module_entry.h"

namespace brambling {

ApplicationEntry LoadApplicationModule(std::string& why) {
  return reinterpret_cast<ApplicationEntry>(LoadModuleEntry(kApplicationModuleFileName, kApplicationEntryName, why));
}

}  // namespace brambling

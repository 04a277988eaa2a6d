// The program's modules (the application's windows, the rasteriser) are
// loaded by full path only (install_paths.h), never through a search path,
// and never unloaded: what they make lives until the process ends.
#pragma once

#include <string>

namespace brambling {

// The entry named entryName of the first of fileName's places that exists;
// null when that one cannot be loaded or lacks the entry, or none exists,
// with the reason in why.
void* LoadModuleEntry(const std::string& fileName, const char* entryName, std::string& why);

}  // namespace brambling

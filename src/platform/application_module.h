// The application's windows (Qt Widgets and everything above it) live in a
// module of their own, loaded by full path (install_paths.h) only when the
// application starts: the commands load none of it.
#pragma once

#include <string>

namespace brambling {

inline constexpr const char* kApplicationModuleFileName = "brambling-application.so";
inline constexpr const char* kApplicationEntryName = "BramblingStartApplication";

// The module's one entry: homeOption and projectFile are null when the
// command line names none. Returns the exit status.
using ApplicationEntry = int (*)(int argc, char** argv, const char* homeOption, const char* projectFile);

// The entry of the first candidate module that exists; null when none can be
// loaded or it lacks the entry, with the reason in why.
ApplicationEntry LoadApplicationModule(std::string& why);

}  // namespace brambling

// The application as a module the program loads when it starts the
// windows (platform/application_module.h).
#include <optional>
#include <string>
#include <type_traits>

#include "platform/application_module.h"
#include "ui/app/start_program.h"

extern "C" __attribute__((visibility("default"))) int BramblingStartApplication(int argc, char** argv,
                                                                                const char* homeOption,
                                                                                const char* projectFile) {
  static_assert(std::is_same_v<decltype(&BramblingStartApplication), brambling::ApplicationEntry>);
  auto optional = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
  return brambling::StartProgram(argc, argv, optional(homeOption), optional(projectFile));
}

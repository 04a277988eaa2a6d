#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_common.h"
#include "platform/allocator_tuning.h"

namespace brambling::cli {

// The map is built on the first call, so it exists even when a static object in another file asks
// for it before this file's statics are set up.
std::map<std::string, CliCommand>& CliCommands() {
  static std::map<std::string, CliCommand> commands;
  return commands;
}

}  // namespace brambling::cli

#ifdef BRAMBLING_HAVE_GUI
#include "platform/application_module.h"
#endif

namespace brambling::cli {
namespace {

constexpr const char* kApplicationUsage = "usage: brambling [--home DIR] [PROJECT.prj]\n";

// A first argument that names no command but a project file: the
// application opens it (a file manager starts "brambling FILE").
bool NamesAProjectFile(const char* argument) {
  if (CliCommands().count(argument) != 0) return false;
  const std::string_view name(argument);
  if (name.size() > 4) {
    std::string ending(name.substr(name.size() - 4));
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".prj") return true;
  }
  return std::filesystem::is_regular_file(std::filesystem::path(name));
}

// brambling [--home DIR] [PROJECT.prj]: the application, with the project
// loaded as "プロジェクトを開く(&L)..." loads it. Any other option is a usage
// error; --help lists the commands, --version names the program's.
int RunApplication(int argc, char** argv) {
  std::optional<std::string> home;
  std::optional<std::string> project;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s", kApplicationUsage);
      PrintCommandList(stdout);
      return kExitOk;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("brambling %s\n", ProgramVersion());
      return kExitOk;
    }
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      home = argv[++i];
      continue;
    }
    if (std::strncmp(argv[i], "--", 2) != 0 && !project) {
      project = argv[i];
      continue;
    }
    std::fprintf(stderr, "brambling: unknown option '%s'\n%s", argv[i], kApplicationUsage);
    return kExitUsage;
  }
#ifdef BRAMBLING_HAVE_GUI
  std::string why;
  const ApplicationEntry start = LoadApplicationModule(why);
  if (start == nullptr) {
    std::fprintf(stderr, "brambling: the application cannot be started: %s\n", why.c_str());
    return 1;
  }
  return start(argc, argv, home ? home->c_str() : nullptr, project ? project->c_str() : nullptr);
#else
  PrintCommandList(stderr);
  return kExitUsage;
#endif
}

}  // namespace
}  // namespace brambling::cli

int main(int argc, char** argv) {
  using namespace brambling::cli;
  brambling::KeepLargeBuffersForReuse();
  if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0 || NamesAProjectFile(argv[1])) return RunApplication(argc, argv);
  return RunCommandLine(argc, argv);
}

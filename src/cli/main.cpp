#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/cli_command.h"

namespace brambling::cli {

std::map<std::string, CliCommand>& CliCommands() {
  static std::map<std::string, CliCommand> commands;
  return commands;
}

namespace {

void PrintUsage() {
  std::fprintf(stderr, "usage: brambling COMMAND ...\n");
  for (const auto& [name, command] : CliCommands()) std::fprintf(stderr, "  brambling %s\n", command.usage.c_str());
}

bool IsFlag(const CliCommand& command, const std::string& option) {
  if (option == "--help") return true;
  for (const auto& f : command.flags)
    if (f == option) return true;
  return false;
}

}  // namespace
}  // namespace brambling::cli

#ifdef BRAMBLING_HAVE_GUI
#include "ui/app/start_program.h"
#endif

namespace brambling::cli {
namespace {

// brambling [--home DIR]: the application. Any other option is a usage
// error; --help lists the commands.
int RunApplication(int argc, char** argv) {
  std::optional<std::string> home;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: brambling [--home DIR]\n");
      PrintUsage();
      return kExitOk;
    }
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      home = argv[++i];
      continue;
    }
    std::fprintf(stderr, "brambling: unknown option '%s'\nusage: brambling [--home DIR]\n", argv[i]);
    return kExitUsage;
  }
#ifdef BRAMBLING_HAVE_GUI
  return StartProgram(argc, argv, home);
#else
  PrintUsage();
  return kExitUsage;
#endif
}

}  // namespace
}  // namespace brambling::cli

int main(int argc, char** argv) {
  using namespace brambling::cli;
  if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) return RunApplication(argc, argv);
  auto it = CliCommands().find(argv[1]);
  if (it == CliCommands().end()) {
    std::fprintf(stderr, "brambling: unknown command '%s'\n", argv[1]);
    PrintUsage();
    return kExitUsage;
  }
  const CliCommand& command = it->second;
  CliArgs args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && a.size() > 2) {
      if (IsFlag(command, a)) {
        args.options[a] = "";
      } else if (i + 1 < argc) {
        args.options[a] = argv[++i];
      } else {
        std::fprintf(stderr, "brambling %s: %s needs a value\nusage: brambling %s\n", command.name.c_str(), a.c_str(),
                     command.usage.c_str());
        return kExitUsage;
      }
    } else {
      args.positional.push_back(a);
    }
  }
  if (args.Has("--help")) {
    std::printf("usage: brambling %s\n", command.usage.c_str());
    return kExitOk;
  }
  return command.run(args);
}

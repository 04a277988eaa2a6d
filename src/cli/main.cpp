#include <cstdio>
#include <cstring>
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
int RunGui(int argc, char** argv);
#endif

int main(int argc, char** argv) {
  using namespace brambling::cli;
  if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) {
#ifdef BRAMBLING_HAVE_GUI
    return RunGui(argc, argv);
#else
    PrintUsage();
    return kExitUsage;
#endif
  }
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

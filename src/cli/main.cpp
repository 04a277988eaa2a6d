/*
 * Decides between the application and the command-line tools, and holds the table that the tools
 * are listed in. main looks at the first argument: with none, or one starting with "--", control
 * goes to RunApplication, otherwise to RunCommandLine. RunApplication reads its options left to
 * right and stops at the first it can answer or must refuse.
 */
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_common.h"

namespace brambling::cli {

// The map is built on the first call, so it exists even when a static object in another file asks
// for it before this file's statics are set up.
std::map<std::string, CliCommand>& CliCommands() {
  static std::map<std::string, CliCommand> commands;
  return commands;
}

}  // namespace brambling::cli

#ifdef BRAMBLING_HAVE_GUI
#include "ui/app/start_program.h"
#endif

namespace brambling::cli {
namespace {

// brambling [--home DIR]: the application. Any other option is a usage
// error; --help lists the commands, --version names the program's.
int RunApplication(int argc, char** argv) {
  std::optional<std::string> home;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: brambling [--home DIR]\n");
      PrintCommandList(stdout);
      return kExitOk;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("brambling %s\n", ProgramVersion());
      return kExitOk;
    }
    // A "--home" with no word after it falls through to the unknown-option error; if given twice,
    // the last folder wins.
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
  PrintCommandList(stderr);
  return kExitUsage;
#endif
}

}  // namespace
}  // namespace brambling::cli

int main(int argc, char** argv) {
  using namespace brambling::cli;
  if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) return RunApplication(argc, argv);
  return RunCommandLine(argc, argv);
}

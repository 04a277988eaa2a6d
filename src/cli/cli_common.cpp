#include "cli/cli_common.h"

#include <cstdio>

namespace brambling::cli {

std::string ProgramDirectoryFor(const CliArgs& args) {
  std::optional<std::string> folder = ResolveProgramDirectoryHost(args.Get("--home"));
  if (!folder) {
    std::fprintf(stderr, "brambling: no program directory can be used%s%s\n", args.Has("--home") ? ": " : "",
                 args.Get("--home").value_or("").c_str());
    return "";
  }
  return *folder;
}

std::optional<HostContext> HostContextFor(const CliArgs& args) {
  std::optional<HostContext> context = HostContext::Create(args.Get("--home"));
  if (!context) {
    std::fprintf(stderr, "brambling: no program directory can be used%s%s\n", args.Has("--home") ? ": " : "",
                 args.Get("--home").value_or("").c_str());
  }
  return context;
}

}  // namespace brambling::cli

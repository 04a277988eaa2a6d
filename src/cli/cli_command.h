// Sub-commands of the command-line front end. Each command file registers
// itself with a static CliCommandRegistrar; main() dispatches on the name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brambling::cli {

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct CliArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--out" -> value ("" for flags)

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::optional<std::string> Get(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
  }
};

struct CliCommand {
  std::string name;
  // "name ARGS [--option VALUE] [--flag]": also the list of the options the
  // command takes (cli_common.h, KnownOptionsOf); any other is refused as
  // "unknown option".
  std::string usage;
  // Options that take no value (besides those the usage shows as "[--flag]").
  std::vector<std::string> flags;
  int (*run)(const CliArgs& args);
};

std::map<std::string, CliCommand>& CliCommands();

struct CliCommandRegistrar {
  explicit CliCommandRegistrar(CliCommand command) { CliCommands()[command.name] = std::move(command); }
};

// The program directory for this run: --home, else the rules of the
// platform layer. Prints an error and returns "" when none can be had.
std::string ProgramDirectoryFor(const CliArgs& args);

}  // namespace brambling::cli

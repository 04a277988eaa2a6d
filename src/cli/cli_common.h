// Pieces every command-line command shares: the dispatcher, option readers
// that turn a mistake into a usage error, the host context of the run.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/message_sink.h"
#include "cli/cli_command.h"
#include "cli/terminal_host.h"
#include "platform/host_paths.h"

namespace brambling::cli {

// A mistake on the command line. The dispatcher prints
// "brambling COMMAND: text" and the command's usage, and exits with 2.
struct UsageError {
  std::string text;
};
[[noreturn]] void ThrowUsage(const std::string& text);

// The options a command takes, from its usage text: "[--out FILE]" and
// "--page N" take a value, "[--yes]" is a flag, as are the command's flags.
// Every command also takes --home DIR and --help.
struct KnownOptions {
  std::vector<std::string> withValue;
  std::vector<std::string> flags;
};
KnownOptions KnownOptionsOf(const CliCommand& command);

// Runs "brambling COMMAND ...": the options are checked against the
// command's usage ("unknown option", "needs a value"), --help prints the
// usage on stdout, a UsageError from the command exits with 2.
int RunCommandLine(int argc, char** argv);
// "brambling --help" and "brambling --version".
void PrintCommandList(std::FILE* out);
const char* ProgramVersion();

// Exactly these positional arguments (their names, for the message).
void RequirePositional(const CliArgs& args, std::initializer_list<const char*> names);
// --name as a whole decimal number lo..hi, fallback when it is not given.
int IntegerOption(const CliArgs& args, const std::string& name, int fallback, int lo, int hi);
// --name as one of choices: the index of the one given, fallback when absent.
int ChoiceOption(const CliArgs& args, const std::string& name, std::initializer_list<const char*> choices,
                 int fallback);

// Drive map and program directory of this run (--home, else the platform's
// rules). Prints an error and returns nullopt when none can be had.
std::optional<HostContext> HostContextFor(const CliArgs& args);

// A host path from the command line in its DOS form, or a usage error that
// says why there is none.
std::string DosPathFor(const HostContext& host, const std::string& option, const std::string& hostPath);

// "\n" + host path + ": " + the system's reason, when the platform recorded
// one for the failure just reported; "" otherwise.
std::string HostFailureLine();

// Removes the build's temporary files from the program directory when the
// command ends (as the program does when it exits).
class TemporaryFilesCleanup {
 public:
  explicit TemporaryFilesCleanup(std::string programDirectoryHost) : folder_(std::move(programDirectoryHost)) {}
  ~TemporaryFilesCleanup();
  TemporaryFilesCleanup(const TemporaryFilesCleanup&) = delete;
  TemporaryFilesCleanup& operator=(const TemporaryFilesCleanup&) = delete;

 private:
  std::string folder_;
};

}  // namespace brambling::cli

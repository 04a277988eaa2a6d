/*
 * Runs a command line through the shell with its two output streams sent to scratch files, then
 * reads those back as strings.
 */
#include "support/outside_program.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling::test {

CommandResult RunCommand(const std::string& commandLine) {
  const TempFolder scratch;
  const std::string outPath = scratch.File("command.out");
  const std::string errPath = scratch.File("command.err");
  // The parentheses make the redirections cover the whole line, also when it holds several
  // commands.
  const std::string full = "(" + commandLine + ") >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath);
  CommandResult result;
  const int status = std::system(full.c_str());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace brambling::test

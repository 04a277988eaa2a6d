/*
 * Runs shell command lines for the tests and hands back what they printed. RunCommand sends both
 * outputs to files in a temporary folder and reads them once the shell has ended; the other
 * functions prepare the environment, quote arguments or split captured text.
 */
#include "support/outside_program.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling::test {

CommandResult RunCommand(const std::string& commandLine) {
  const TempFolder scratch;
  const std::string outPath = scratch.File("command.out");
  const std::string errPath = scratch.File("command.err");
  // The parentheses put the redirections on the whole line: with "a; b" the output of a is
  // captured too.
  const std::string full = "(" + commandLine + ") >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath);
  CommandResult result;
  const int status = std::system(full.c_str());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

void LetStartedProgramsCrash() {
  static const std::string kOptions = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:abort_on_error=1";
  const char* old = std::getenv("ASAN_OPTIONS");
  const std::string now = old && *old ? std::string(old) : std::string();
  // A repeated call finds the options in place and does not append them again.
  if (now.find(kOptions) != std::string::npos) return;
  ::setenv("ASAN_OPTIONS", (now.empty() ? kOptions : now + ":" + kOptions).c_str(), 1);
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Single quotes cannot hold a quote, so it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace brambling::test

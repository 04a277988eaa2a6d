// Running an outside program (ffmpeg, lsdvd, spuunmux, the brambling
// executable) through the shell, with what it printed.
#pragma once

#include <string>

namespace brambling::test {

struct CommandResult {
  int exitCode = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

// Runs a shell command line; stdout and stderr are captured apart (a
// "2>&1" inside the line joins them in out).
CommandResult RunCommand(const std::string& commandLine);

// text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace brambling::test

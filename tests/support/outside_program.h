// Running an outside program (ffmpeg, lsdvd, spuunmux, the brambling
// executable) through the shell, with what it printed.
#pragma once

#include <string>
#include <vector>

namespace brambling::test {

struct CommandResult {
  int exitCode = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

// Runs a shell command line; stdout and stderr are captured apart (a
// "2>&1" inside the line joins them in out).
CommandResult RunCommand(const std::string& commandLine);

// For tests of programs that are meant to crash (the preview helper on a
// hostile disc): under the sanitizer build the programs this process
// starts from now on die by the signal itself, as they do in the ordinary
// build, instead of the sanitizer catching it and exiting with status 1
// (its own reports abort). The test process keeps its own options.
void LetStartedProgramsCrash();

// text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

// A program's output line by line, the empty lines left out.
std::vector<std::string> OutputLines(const std::string& text);

}  // namespace brambling::test

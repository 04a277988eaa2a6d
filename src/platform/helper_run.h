// A helper program run as a child process by full path (never through a
// search path): its standard output collected, its standard error handed
// over line by line as it arrives, stopped on request or past a time budget.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brambling {

struct ChildRun {
  std::string program;  // full path
  std::vector<std::string> arguments;
  // Each complete line of standard error as it arrives (without "\n").
  std::function<void(const std::string& line)> onErrorLine;
  // Polled about every 50 ms; true stops the child.
  std::function<bool()> shouldStop;
  double budgetSeconds = 0;  // 0: no budget
};

struct ChildEnd {
  bool started = false;
  std::string startError;  // why it did not start (strerror text)
  bool exited = false;     // ended by exit(); exitCode is valid
  int exitCode = -1;
  int signal = 0;                       // the signal that ended it, when not exited
  bool stopped = false;                 // shouldStop said so
  bool timedOut = false;                // the budget ran out
  std::string output;                   // all of standard output
  std::vector<std::string> errorLines;  // all of standard error, by line
};

// A stopped child gets SIGTERM, and SIGKILL when it has not ended a second
// later. Returns once the child has ended and been reaped.
ChildEnd RunChild(const ChildRun& run);

}  // namespace brambling

// Helper programs run as child processes, always named by full path
// (nothing is looked up through a search path), started with the default
// signal dispositions and an empty signal mask whatever the caller blocks.
// Two ways to talk to one: ChildProcess, a conversation over one socket
// that is the child's stdin and stdout (writing to a child that has ended
// is a failed write, never SIGPIPE; every read has a time limit, so a child
// that stops answering cannot hang its parent); and RunChild, a run to the
// end with the output collected and standard error handed over by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brambling {

// How a child ended.
struct ChildEnding {
  bool exited = false;  // exit status in status
  int status = 0;
  int signal = 0;       // the signal that ended it, 0 none
  bool killed = false;  // ended by Kill() (a time limit)
  // "exit status 1", "signal 11 (Segmentation fault)"
  std::string Describe() const;
};

class ChildProcess {
 public:
  // Starts program (a full path) with the arguments. nullptr and the
  // reason in *error when it cannot start.
  static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments,
                                             std::string* error);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int ProcessId() const { return pid_; }

  // false when the child no longer reads (it ended).
  bool Write(const std::string& bytes);

  enum class Read { Ok, Ended, TimedOut };
  // One line without its newline.
  Read ReadLine(std::string* line, int timeoutMilliseconds);
  // Exactly count bytes.
  Read ReadBytes(std::size_t count, std::vector<uint8_t>* bytes, int timeoutMilliseconds);

  // Kills the child (SIGKILL) and reaps it.
  void Kill();
  // Waits at most timeoutMilliseconds for the child to end, then kills it;
  // how it ended.
  ChildEnding Wait(int timeoutMilliseconds);

 private:
  ChildProcess() = default;
  Read Fill(int64_t deadline);

  int pid_ = -1;
  int socket_ = -1;
  bool reaped_ = false;
  ChildEnding ending_;
  std::string buffered_;
};

// For a helper program: its side of the socket its parent started it with.
// Claim() takes stdin and stdout for the messages and points stdout at
// stderr, so that whatever a library prints cannot mix into them.
class ParentChannel {
 public:
  static ParentChannel Claim();
  // false at the end of input (the parent closed its side or ended).
  bool ReadLine(std::string* line);
  bool Write(const std::string& bytes);
  bool Write(const uint8_t* bytes, std::size_t count);

 private:
  int in_ = 0;
  int out_ = 1;
  std::string buffered_;
};

// For a helper program: ends the calling process when its parent ends
// (the kernel's parent-death signal), so a helper busy in a loop does not
// outlive the program that started it.
void EndWithParent();

// A run to the end: standard output collected, standard error by line.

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

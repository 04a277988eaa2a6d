#include "platform/helper_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace brambling {

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  int read = -1;
  int write = -1;
  bool Open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  void CloseRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
};

// Hands complete lines of errorText to the callback and keeps the rest.
void TakeLines(std::string& pending, ChildEnd& end, const ChildRun& run) {
  size_t start = 0;
  for (size_t newline; (newline = pending.find('\n', start)) != std::string::npos; start = newline + 1) {
    std::string line = pending.substr(start, newline - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (run.onErrorLine) run.onErrorLine(line);
    end.errorLines.push_back(std::move(line));
  }
  pending.erase(0, start);
}

}  // namespace

ChildEnd RunChild(const ChildRun& run) {
  ChildEnd end;
  Pipe out;
  Pipe err;
  if (!out.Open() || !err.Open()) {
    end.startError = std::strerror(errno);
    return end;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  // The child starts with the default signal dispositions and an empty mask,
  // whatever the caller has blocked or ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(run.program.c_str()));
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, run.program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  out.CloseWrite();
  err.CloseWrite();
  if (spawned != 0) {
    end.startError = std::strerror(spawned);
    return end;
  }
  end.started = true;

  const Clock::time_point began = Clock::now();
  Clock::time_point termSent{};
  bool termed = false;
  bool killed = false;
  std::string pendingError;
  char buffer[65536];
  int status = 0;
  bool reaped = false;
  // Reads until both pipes close; once the child itself has ended, only what
  // is already in the pipes (a grandchild may hold them open).
  while (out.read >= 0 || err.read >= 0) {
    pollfd fds[2];
    int count = 0;
    if (out.read >= 0) fds[count++] = {out.read, POLLIN, 0};
    if (err.read >= 0) fds[count++] = {err.read, POLLIN, 0};
    const int ready = poll(fds, count, reaped ? 0 : 50);
    if (reaped && ready <= 0) break;
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < count && ready > 0; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      const bool isOut = fds[i].fd == out.read;
      if (got <= 0) {
        isOut ? out.CloseRead() : err.CloseRead();
        continue;
      }
      if (isOut) {
        end.output.append(buffer, static_cast<size_t>(got));
      } else {
        pendingError.append(buffer, static_cast<size_t>(got));
        TakeLines(pendingError, end, run);
      }
    }
    if (!reaped && waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    const Clock::time_point now = Clock::now();
    if (reaped) continue;
    if (!termed) {
      if (run.shouldStop && run.shouldStop()) end.stopped = true;
      if (run.budgetSeconds > 0 && std::chrono::duration<double>(now - began).count() > run.budgetSeconds) {
        end.timedOut = true;
      }
      if (end.stopped || end.timedOut) {
        kill(pid, SIGTERM);
        termed = true;
        termSent = now;
      }
    } else if (!killed && now - termSent > std::chrono::milliseconds(1000)) {
      kill(pid, SIGKILL);
      killed = true;
    }
  }
  // Both pipes are closed: the child has ended or closed them itself.
  while (!reaped) {
    const pid_t waited = waitpid(pid, &status, termed ? WNOHANG : 0);
    if (waited == pid) reaped = true;
    if (waited == pid) break;
    if (waited < 0 && errno != EINTR) break;
    if (waited == 0) {
      if (!killed && Clock::now() - termSent > std::chrono::milliseconds(1000)) {
        kill(pid, SIGKILL);
        killed = true;
      }
      usleep(10000);
    }
  }
  if (!pendingError.empty()) {
    pendingError.push_back('\n');
    TakeLines(pendingError, end, run);
  }
  if (WIFEXITED(status)) {
    end.exited = true;
    end.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

}  // namespace brambling

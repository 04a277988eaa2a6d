#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace brambling {

namespace {

int64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}


// Starts program with the file actions given, the default signal
// dispositions and an empty mask. 0 or the errno of the failure.
int SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const posix_spawn_file_actions_t* actions, pid_t* pid) {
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
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int failed = ::posix_spawn(pid, program.c_str(), actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

}  // namespace

std::string ChildEnding::Describe() const {
  if (signal != 0) {
    const char* name = strsignal(signal);
    return "signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : std::string());
  }
  return "exit status " + std::to_string(status);
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                                                  std::string* error) {
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    if (error) *error = std::string("socketpair: ") + std::strerror(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int failed = SpawnProgram(program, arguments, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  ::close(sockets[1]);
  if (failed != 0) {
    ::close(sockets[0]);
    if (error) *error = program + ": " + std::strerror(failed);
    return nullptr;
  }
  std::unique_ptr<ChildProcess> child(new ChildProcess);
  child->pid_ = pid;
  child->socket_ = sockets[0];
  return child;
}

ChildProcess::~ChildProcess() {
  Kill();
  if (socket_ >= 0) ::close(socket_);
}

bool ChildProcess::Write(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::send(socket_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

ChildProcess::Read ChildProcess::Fill(int64_t deadline) {
  for (;;) {
    const int64_t left = deadline - NowMilliseconds();
    if (left <= 0) return Read::TimedOut;
    pollfd watch{socket_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Read::TimedOut;
    char chunk[65536];
    const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Read::Ended;
    buffered_.append(chunk, static_cast<std::size_t>(n));
    return Read::Ok;
  }
}

ChildProcess::Read ChildProcess::ReadLine(std::string* line, int timeoutMilliseconds) {
  const int64_t deadline = NowMilliseconds() + timeoutMilliseconds;
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      line->assign(buffered_, 0, end);
      buffered_.erase(0, end + 1);
      return Read::Ok;
    }
    if (const Read r = Fill(deadline); r != Read::Ok) return r;
  }
}

ChildProcess::Read ChildProcess::ReadBytes(std::size_t count, std::vector<uint8_t>* bytes, int timeoutMilliseconds) {
  const int64_t deadline = NowMilliseconds() + timeoutMilliseconds;
  while (buffered_.size() < count)
    if (const Read r = Fill(deadline); r != Read::Ok) return r;
  bytes->assign(buffered_.begin(), buffered_.begin() + static_cast<std::ptrdiff_t>(count));
  buffered_.erase(0, count);
  return Read::Ok;
}

void ChildProcess::Kill() {
  if (reaped_ || pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  // A child that had ended by itself keeps its own reason.
  ending_.exited = WIFEXITED(status);
  ending_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  ending_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  ending_.killed = ending_.signal == SIGKILL;
}

ChildEnding ChildProcess::Wait(int timeoutMilliseconds) {
  if (reaped_) return ending_;
  const int64_t deadline = NowMilliseconds() + timeoutMilliseconds;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      ending_.exited = WIFEXITED(status);
      ending_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
      ending_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return ending_;
    }
    if (done < 0 && errno != EINTR) {
      reaped_ = true;
      return ending_;
    }
    if (NowMilliseconds() >= deadline) {
      Kill();
      return ending_;
    }
    ::usleep(2000);
  }
}

ParentChannel ParentChannel::Claim() {
  ParentChannel channel;
  channel.in_ = STDIN_FILENO;
  channel.out_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (channel.out_ < 0)
    channel.out_ = STDOUT_FILENO;
  else
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
  return channel;
}

bool ParentChannel::ReadLine(std::string* line) {
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      line->assign(buffered_, 0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    char chunk[4096];
    const ssize_t n = ::read(in_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool ParentChannel::Write(const uint8_t* bytes, std::size_t count) {
  std::size_t at = 0;
  while (at < count) {
    const ssize_t n = ::send(out_, bytes + at, count - at, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      // Started with plain pipes (by hand, from a shell).
      const ssize_t w = ::write(out_, bytes + at, count - at);
      if (w <= 0) return false;
      at += static_cast<std::size_t>(w);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

bool ParentChannel::Write(const std::string& bytes) {
  return Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void EndWithParent() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the call.
  if (::getppid() == 1) ::_exit(1);
}

// A run to the end: RunChild.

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
  pid_t pid = -1;
  const int spawned = SpawnProgram(run.program, run.arguments, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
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
        kill(pid, run.interruptToStop ? SIGINT : SIGTERM);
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

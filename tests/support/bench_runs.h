// What the benchmarks that run programs side by side share: a child run
// with its wall time and peak memory, taskset-style processor lists, and
// medians.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace brambling::test {

struct TimedResult {
  int status = -1;
  long peakKiB = 0;  // the child and the largest of the children it waited for
  double seconds = 0;
};

// Runs argv (argv[0] looked up as a shell would) with stdin from /dev/null
// and stdout and stderr appended to logPath.
inline TimedResult TimedRun(const std::vector<std::string>& argv, const std::string& logPath) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  TimedResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return result;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.peakKiB = usage.ru_maxrss;
  return result;
}

inline TimedResult TimedShell(const std::string& command, const std::string& logPath) {
  return TimedRun({"/bin/sh", "-c", command}, logPath);
}

// "0-7", "0,1", "3": the processors of a taskset -c list.
inline bool ParseCpuList(const std::string& list, cpu_set_t& set) {
  CPU_ZERO(&set);
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string part = list.substr(at, end - at);
    const std::size_t dash = part.find('-');
    const std::string from = part.substr(0, dash);
    const std::string to = dash == std::string::npos ? from : part.substr(dash + 1);
    auto number = [](const std::string& text) {
      return !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!number(from) || !number(to)) return false;  // "x" is no processor 0
    const int first = std::atoi(from.c_str());
    const int last = std::atoi(to.c_str());
    if (last < first || last >= CPU_SETSIZE) return false;
    for (int c = first; c <= last; ++c) CPU_SET(c, &set);
    at = end + 1;
  }
  return CPU_COUNT(&set) > 0;
}

// The processor sets of taskset -c lists. False (with a message naming
// program on stderr) at the first list that is not one.
inline bool CpuSetsOf(const std::vector<std::string>& lists, const char* program, std::vector<cpu_set_t>& sets) {
  sets.clear();
  for (const std::string& list : lists) {
    cpu_set_t set;
    if (!ParseCpuList(list, set)) {
      std::fprintf(stderr, "%s: not a processor list: %s\n", program, list.c_str());
      return false;
    }
    sets.push_back(set);
  }
  return true;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace brambling::test

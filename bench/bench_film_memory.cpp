// The memory of a finished build of a long film: a 1920 x 1080 H.264/AAC
// film at 29.97 (testsrc2 under fresh grain every frame, as bench_film_peer
// makes its films), made once for ten minutes and looped to the length
// asked for without re-encoding (`ffmpeg -stream_loop N -c copy`), chosen
// with `brambling titles` (chapters every 5 minutes, the default) and built
// with `brambling build --finished [--jobs N]`. While the build runs, the
// peak resident set (VmHWM) of every process under it is read from /proc
// twice a second and printed for the program and for each helper apart,
// beside the largest of them all from wait4. Sources are kept in
// /tmp/brambling-bench-films; the disc is written under --work (default a
// temporary folder) and removed.
//
//   build/bench/bench_film_memory [--minutes M] [--jobs N] [--work DIR]
//   build/bench/bench_film_memory --title DIR
//
// --minutes is the film's length (120 when not given; a whole number of
// ten-minute loops); --jobs is passed on when the build takes it. --title
// multiplexes one encoded title (DIR/title.json and its streams, as the
// helper leaves them in the build's work folder) in this process into
// sectors that are only counted, and prints this process's peak resident
// set: the multiplexer's memory alone.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "film/title_streams.h"
#include "mux/finished_title_mux.h"
#include "support/bench_runs.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

constexpr const char* kFilmCache = "/tmp/brambling-bench-films";
constexpr int kLoopMinutes = 10;

// The parent of every process, from /proc/PID/stat.
std::map<pid_t, pid_t> Parents() {
  std::map<pid_t, pid_t> parents;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return parents;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');  // the name may hold spaces and parentheses
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2) parents[pid] = parent;
  }
  closedir(proc);
  return parents;
}

struct Peak {
  long hwmKiB = 0;  // VmHWM: the process's peak resident set
  int processes = 0;
};

// Name and VmHWM of a process; false once it is gone.
bool ReadStatus(pid_t pid, std::string& name, long& hwmKiB) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return false;
  std::string line;
  hwmKiB = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("Name:")) name = line.substr(line.find_first_not_of(" \t", 5));
    if (line.starts_with("VmHWM:")) hwmKiB = std::atol(line.c_str() + 6);
  }
  return true;
}

// Runs the shell command, sampling the peak resident set of every process
// under it by name (a process's last sample before it ends stands for it).
int RunSampled(const std::string& command, const std::string& logPath, std::map<std::string, Peak>& peaks,
               long& waitPeakKiB, double& seconds) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "r", stdin);
    freopen(logPath.c_str(), "a", stdout);
    dup2(1, 2);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::map<pid_t, std::pair<std::string, long>> seen;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    const std::map<pid_t, pid_t> parents = Parents();
    for (const auto& [pid, parent] : parents) {
      pid_t up = pid;
      while (up > 1 && up != child) {
        const auto it = parents.find(up);
        up = it == parents.end() ? 0 : it->second;
      }
      if (up != child) continue;
      std::string name;
      long hwm = 0;
      if (ReadStatus(pid, name, hwm)) seen[pid] = {name, std::max(hwm, seen[pid].second)};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  waitPeakKiB = usage.ru_maxrss;
  for (const auto& [pid, named] : seen) {
    Peak& peak = peaks[named.first];
    peak.hwmKiB = std::max(peak.hwmKiB, named.second);
    ++peak.processes;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long OwnPeakKiB() {
  std::string name;
  long hwm = 0;
  ReadStatus(getpid(), name, hwm);
  return hwm;
}

int MultiplexTitle(const std::string& folder) {
  film::TitleStreams title;
  std::string error;
  if (!film::ReadTitleStreams(folder + "/title.json", title, error)) {
    std::fprintf(stderr, "bench_film_memory: %s\n", error.c_str());
    return 1;
  }
  const long before = OwnPeakKiB();
  uint64_t sectors = 0;
  FinishedTitleLayout layout;
  const auto start = std::chrono::steady_clock::now();
  const FinishedMuxStatus status = MultiplexFinishedTitle(
      title, [&](int, const uint8_t*) { return ++sectors, true; }, layout, {}, error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != FinishedMuxStatus::Done) {
    std::fprintf(stderr, "bench_film_memory: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %ju sectors (%.2f GB) in %.1f s; peak resident set %.1f MiB (%.1f MiB before)\n", folder.c_str(),
              static_cast<uintmax_t>(sectors), sectors * 2048 / 1e9, seconds, OwnPeakKiB() / 1024.0, before / 1024.0);
  return 0;
}

}  // namespace
}  // namespace brambling

int main(int argc, char** argv) {
  using namespace brambling;
  int minutes = 120;
  int jobs = 0;
  std::string work;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--minutes" && i + 1 < argc) {
      minutes = std::max(kLoopMinutes, std::atoi(argv[++i]) / kLoopMinutes * kLoopMinutes);
    } else if (a == "--jobs" && i + 1 < argc) {
      jobs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--work" && i + 1 < argc) {
      work = argv[++i];
    } else if (a == "--title" && i + 1 < argc) {
      return MultiplexTitle(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_film_memory [--minutes M] [--jobs N] [--work DIR] | --title DIR\n");
      return 2;
    }
  }
  test::TempFolder folder;
  const std::string dir = work.empty() ? folder.path() : work;
  fs::create_directories(dir);
  const std::string log = dir + "/log.txt";
  const std::string exe = BRAMBLING_EXE;
  const auto shell = [&](const std::string& command) {
    std::printf("  $ %s\n", command.c_str());
    std::fflush(stdout);
    return test::TimedShell(command, log).status == 0;
  };

  fs::create_directories(kFilmCache);
  const std::string loop = std::string(kFilmCache) + "/h264_1080_2997_600s_film.mp4";
  const std::string film = std::string(kFilmCache) + "/h264_1080_2997_" + std::to_string(minutes * 60) + "s_film.mp4";
  std::printf("the film (made once, kept):\n");
  if (!fs::exists(loop) &&
      !shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=600"
             " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=600 -map 0 -map 1"
             " -vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p,noise=alls=12:allf=t"
             " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv -c:v libx264"
             " -preset veryfast -b:v 12M -maxrate 18M -bufsize 24M -threads 2 -c:a aac -ac 2 " +
             ShellQuote(loop + ".part.mp4") + " && mv " + ShellQuote(loop + ".part.mp4") + " " + ShellQuote(loop)))
    return 1;
  if (!fs::exists(film) &&
      !shell("ffmpeg -nostdin -v error -y -stream_loop " + std::to_string(minutes / kLoopMinutes - 1) + " -i " +
             ShellQuote(loop) + " -c copy " + ShellQuote(film + ".part.mp4") + " && mv " +
             ShellQuote(film + ".part.mp4") + " " + ShellQuote(film)))
    return 1;
  const std::string home = dir + "/home";
  const std::string project = dir + "/disc.prj";
  if (!shell(ShellQuote(exe) + " make-example " + ShellQuote(project) + " --home " + ShellQuote(home)) ||
      !shell(ShellQuote(exe) + " titles " + ShellQuote(project) + " --vts 1 --video " + ShellQuote(film) +
             " --aspect 16:9 --home " + ShellQuote(home)))
    return 1;
  const bool takesJobs = test::TimedShell(ShellQuote(exe) + " build --help 2>&1 | grep -q -e --jobs", log).status == 0;
  const std::string build = ShellQuote(exe) + " build " + ShellQuote(project) + " --finished --yes --output " +
                            ShellQuote(dir + "/disc/VIDEO_TS") +
                            (takesJobs && jobs ? " --jobs " + std::to_string(jobs) : "") + " --home " +
                            ShellQuote(home);
  std::printf("the build:\n  $ %s\n", build.c_str());
  std::fflush(stdout);
  std::map<std::string, Peak> peaks;
  long waitPeak = 0;
  double seconds = 0;
  const int status = RunSampled(build, log, peaks, waitPeak, seconds);
  uintmax_t vobBytes = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir + "/disc/VIDEO_TS", error))
    if (entry.path().filename().string().starts_with("VTS_01_")) vobBytes += entry.file_size();
  std::printf("%d minutes of film: exit %d after %.0f s, title set 1 %.2f GB\n", minutes, status, seconds,
              vobBytes / 1e9);
  for (const auto& [name, peak] : peaks)
    std::printf("  peak resident set of %-16s %7.1f MiB (%d process%s)\n", name.c_str(), peak.hwmKiB / 1024.0,
                peak.processes, peak.processes == 1 ? "" : "es");
  std::printf("  the largest of them all (wait4)    %7.1f MiB\ngoal: at most 400 MB\n", waitPeak / 1024.0);
  fs::remove_all(dir + "/disc", error);
  return status == 0 ? 0 : 1;
}

// A campaign, not a benchmark: hostile variants of a built disc (bytes of
// the information files, their backups and the VOBs changed, files cut
// short) played by `brambling play` through the preview helper, and how
// each run ended: exit status 0 or 1 (by the reason on stderr), a signal,
// or a hang (killed after the time limit). The program itself must never
// end by a signal or hang, whatever the disc.
//
//   build/bench/bench_hostile_discs [--variants N] [--jobs J] [--seed S]
//       [--disc VIDEO_TS_FOLDER] [--keep DIR] [--keys KEYS] [--program BRAMBLING]
//
// Without --disc the bundled example is built first. Every run presses
// the keys (by default into a title, back through the menus and into the
// other title set) and decodes what it shows (--snap). At most J runs at a
// time (default 4).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLimitSeconds = 60;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One change of a disc: what it did, for the report.
struct Variant {
  std::string folder;
  std::string change;
};

Variant MakeVariant(const std::string& disc, const std::string& folder, std::mt19937& random) {
  fs::remove_all(folder);
  fs::copy(disc, folder, fs::copy_options::recursive);
  std::vector<std::string> ifos, vobs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".IFO") ifos.push_back(name);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".VOB") vobs.push_back(name);
  }
  std::sort(ifos.begin(), ifos.end());
  std::sort(vobs.begin(), vobs.end());
  auto pick = [&](const std::vector<std::string>& names) { return names[random() % names.size()]; };
  const int kind = static_cast<int>(random() % 6);
  Variant variant{folder, ""};
  auto flip = [&](const std::string& name, bool withBackup, std::size_t limit, int count) {
    const std::string path = folder + "/" + name;
    std::string bytes = ReadAll(path);
    if (bytes.empty()) return;
    const std::size_t span = std::min(bytes.size(), limit);
    std::string places;
    std::vector<std::pair<std::size_t, char>> changes;
    for (int i = 0; i < count; ++i) {
      const std::size_t at = random() % span;
      const char value = static_cast<char>(random() % 256);
      changes.emplace_back(at, value);
      bytes[at] = value;
      char place[32];
      std::snprintf(place, sizeof place, " %zX=%02X", at, static_cast<unsigned char>(value));
      places += place;
    }
    WriteAll(path, bytes);
    variant.change = name + places;
    if (withBackup) {
      const std::string backup = folder + "/" + name.substr(0, name.size() - 3) + "BUP";
      std::string copy = ReadAll(backup);
      for (const auto& [at, value] : changes)
        if (at < copy.size()) copy[at] = value;
      WriteAll(backup, copy);
      variant.change += " (and its backup)";
    }
  };
  auto cut = [&](const std::string& name, bool withBackup) {
    const std::string path = folder + "/" + name;
    const std::uintmax_t size = fs::file_size(path);
    const std::uintmax_t keep = size ? random() % size : 0;
    fs::resize_file(path, keep);
    variant.change = name + " cut to " + std::to_string(keep);
    if (withBackup) {
      const std::string backup = folder + "/" + name.substr(0, name.size() - 3) + "BUP";
      fs::resize_file(backup, std::min<std::uintmax_t>(keep, fs::file_size(backup)));
      variant.change += " (and its backup)";
    }
  };
  switch (kind) {
    case 0: flip(pick(ifos), true, 1 << 20, 1 + static_cast<int>(random() % 4)); break;
    case 1: flip(pick(ifos), false, 1 << 20, 1 + static_cast<int>(random() % 8)); break;
    case 2: cut(pick(ifos), random() % 2 == 0); break;
    case 3: flip(pick(vobs), false, 2048 * 8, 1 + static_cast<int>(random() % 4)); break;  // the first packs
    case 4: flip(pick(vobs), false, 1 << 30, 1 + static_cast<int>(random() % 16)); break;
    default: cut(pick(vobs), false); break;
  }
  return variant;
}

struct Run {
  pid_t pid = -1;
  std::chrono::steady_clock::time_point start;
  std::size_t index = 0;
  bool killed = false;
};

// The last line of text, without its newline.
std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

// The reason of an exit status 1, as a short class.
std::string ReasonOf(const std::string& line) {
  static const std::pair<const char*, const char*> kClasses[] = {
      {"crashed on this disc", "helper crashed (reported)"},
      {"gave up on this disc", "player aborted (reported)"},
      {"did not answer", "helper hung (killed by the watchdog)"},
      {"no picture or still", "block budget ran out"},
      {"cannot be played", "not playable (refused at open)"},
      {"is not a DVD-Video folder", "not a disc"},
      {"libdvdnav:", "player error"},
      {"ended out of turn", "helper ended out of turn"},
  };
  for (const auto& [words, name] : kClasses)
    if (line.find(words) != std::string::npos) return name;
  return "other: " + line;
}

}  // namespace

int main(int argc, char** argv) {
  int variants = 150, jobs = 4;
  unsigned seed = 1;
  std::string disc, keep, program;
  // Into a title, back through the menus, into the other title set.
  std::string keys = "enter,down,enter,menu,down,enter,title,down,down,enter,next,enter";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--variants")
      variants = std::atoi(value().c_str());
    else if (arg == "--jobs")
      jobs = std::max(1, std::min(4, std::atoi(value().c_str())));
    else if (arg == "--seed")
      seed = static_cast<unsigned>(std::atoi(value().c_str()));
    else if (arg == "--disc")
      disc = value();
    else if (arg == "--keep")
      keep = value();
    else if (arg == "--keys")
      keys = value();
    else if (arg == "--program")
      program = value();
    else {
      std::fprintf(stderr,
                   "usage: %s [--variants N] [--jobs J] [--seed S] [--disc VIDEO_TS] [--keep DIR] [--keys KEYS] "
                   "[--program BRAMBLING]\n",
                   argv[0]);
      return 2;
    }
  }
  if (program.empty()) program = (fs::path(argv[0]).parent_path() / ".." / "brambling").lexically_normal().string();
  const std::string work =
      keep.empty() ? (fs::temp_directory_path() / ("hostile-discs-" + std::to_string(getpid()))).string() : keep;
  fs::create_directories(work + "/home");
  const std::string home = " --home " + Quote(work + "/home");
  if (disc.empty()) {
    disc = work + "/disc";
    const std::string make = Quote(program) + " make-example " + Quote(work + "/ex.prj") + home + " >/dev/null && " +
                             Quote(program) + " build " + Quote(work + "/ex.prj") + " --output " + Quote(disc) +
                             " --yes" + home + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      std::fprintf(stderr, "cannot build the example disc with %s\n", program.c_str());
      return 1;
    }
  }

  std::mt19937 random(seed);
  std::vector<Variant> made;
  for (int i = 0; i < variants; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/v%03d", i);
    made.push_back(MakeVariant(disc, work + name, random));
  }

  std::map<std::string, int> endings;
  std::vector<std::string> lines(made.size());
  std::vector<Run> running;
  std::size_t next = 0;
  const auto begun = std::chrono::steady_clock::now();
  double longest = 0;
  while (next < made.size() || !running.empty()) {
    while (next < made.size() && static_cast<int>(running.size()) < jobs) {
      Run run;
      run.index = next++;
      run.start = std::chrono::steady_clock::now();
      run.pid = fork();
      if (run.pid == 0) {
        const std::string line = "exec " + Quote(program) + " play " + Quote(made[run.index].folder) + home +
                                 " --keys " + keys + " --snap " + Quote(made[run.index].folder + ".snap") +
                                 " >/dev/null 2>" + Quote(made[run.index].folder + ".err");
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      running.push_back(run);
    }
    for (std::size_t r = 0; r < running.size();) {
      Run& run = running[r];
      int status = 0;
      const pid_t done = waitpid(run.pid, &status, WNOHANG);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
      if (done == 0) {
        if (seconds > kLimitSeconds && !run.killed) {
          kill(run.pid, SIGKILL);
          run.killed = true;
        }
        ++r;
        continue;
      }
      longest = std::max(longest, seconds);
      std::string ending;
      const std::string said = LastLine(ReadAll(made[run.index].folder + ".err"));
      if (run.killed)
        ending = "hang (killed after " + std::to_string(kLimitSeconds) + " s)";
      else if (WIFSIGNALED(status))
        ending = "signal " + std::to_string(WTERMSIG(status));
      else if (WEXITSTATUS(status) == 0)
        ending = "exit 0";
      else if (WEXITSTATUS(status) == 1)
        ending = "exit 1: " + ReasonOf(said);
      else
        ending = "exit " + std::to_string(WEXITSTATUS(status)) + ": " + said;
      ++endings[ending];
      char seconds_text[16];
      std::snprintf(seconds_text, sizeof seconds_text, "%.2f s", seconds);
      lines[run.index] = fs::path(made[run.index].folder).filename().string() + "  " + made[run.index].change +
                         "  ->  " + ending + " (" + seconds_text + ")";
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(r));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::printf("\n%zu variants, seed %u, %d at a time, %.1f s, longest run %.2f s\n", made.size(), seed, jobs,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(), longest);
  for (const auto& [ending, count] : endings) std::printf("%5d  %s\n", count, ending.c_str());
  if (keep.empty()) fs::remove_all(work);
  return 0;
}

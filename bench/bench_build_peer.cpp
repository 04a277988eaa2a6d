// `brambling build` beside a peer pipeline of Debian's tools that builds an
// equivalent disc: ten title-menu pages over photo-like backgrounds (four
// menu buttons and two link buttons each) and one title set with a 5 s main
// feature in chapters of 2 s. The peer encodes one MPEG-2 still per page
// with ffmpeg, adds the page's highlight with spumux and authors menus and
// title with dvdauthor. Both start from the same pages: the peer gets each
// page composited and its highlight mask from `brambling render` (made
// before timing; the peer has no renderer), our build renders them itself.
// Prints the best wall time of each, the ratio and the build's peak memory.
//
//   build/bench/bench_build_peer [repetitions]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "model/item_boxes.h"
#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/temp_folder.h"

extern char** environ;

namespace brambling {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 10;
constexpr int kMenuButtons = 4;

struct ChildResult {
  int status = -1;
  long peakKiB = 0;
  double milliseconds = 0;
};

// Runs argv with stdout and stderr sent to logPath; the child's own rusage.
ChildResult RunChild(const std::vector<std::string>& argv, const std::string& logPath) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  ChildResult result;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return result;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  result.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.peakKiB = usage.ru_maxrss;
  return result;
}

ChildResult Shell(const std::string& command, const std::string& logPath) {
  return RunChild({"/bin/sh", "-c", command}, logPath);
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Bench {
  std::string dir;  // host folder with everything
  std::string log;
  std::string File(const std::string& name) const { return dir + "/" + name; }
  std::unique_ptr<Project> project;

  bool Prepare() {
    char pattern[] = "/tmp/brambling-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    dir = pattern;
    log = File("log.txt");
    // Photo-like backgrounds: ImageMagick's plasma fractal, one seed per page.
    for (int p = 0; p < kPages; ++p) {
      char command[512];
      std::snprintf(command, sizeof command, "convert -seed %d -size 720x480 plasma:fractal -blur 0x1 BMP3:'%s'", p + 1,
                    File("bg" + std::to_string(p) + ".bmp").c_str());
      if (Shell(command, log).status != 0) return Fail("convert (ImageMagick)");
    }
    project = test::NewDriverProject(10, 4);  // 5 s in chapters of 2 s
    for (int p = 0; p < kPages; ++p) {
      int page =
          test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle}, {PlayTitle}, {PlayTitle}, {PlayTitle}});
      test::SetBackgroundPicture(*project, page, test::ZDrive(File("bg" + std::to_string(p) + ".bmp")));
    }
    if (WriteProjectFile(*project, File("disc.prj")) != 0) return Fail("project file");
    // The peer's inputs: composited pages and their masks, made transparent
    // where no highlight is.
    for (int p = 0; p < kPages; ++p) {
      const std::string n = std::to_string(p);
      if (RunChild({BRAMBLING_EXE, "render", File("disc.prj"), "--page", std::to_string(p + 1), "--out",
                    File("page" + n + ".png"), "--mask", File("mask" + n + ".png"), "--home", dir},
                   log)
              .status != 0)
        return Fail("brambling render");
      if (Shell("convert '" + File("mask" + n + ".png") + "' -fill '#C0C0E0' -opaque white -transparent black " +
                    "-type PaletteAlpha PNG8:'" + File("hl" + n + ".png") + "'",
                log)
              .status != 0)
        return Fail("convert mask");
    }
    WritePeerScripts();
    return true;
  }

  bool Fail(const char* what) {
    std::fprintf(stderr, "bench_build_peer: %s failed; see %s\n", what, log.c_str());
    return false;
  }

  static std::string Box(const ItemRect& r) {
    // spumux wants even rows; its boxes include their last row and column.
    const int y0 = r.y & ~1;
    const int y1 = std::min(479, (r.y + r.height) | 1) - 1;
    return "x0=\"" + std::to_string(r.x) + "\" y0=\"" + std::to_string(y0) + "\" x1=\"" +
           std::to_string(std::min(719, r.x + r.width - 1)) + "\" y1=\"" + std::to_string(y1) + "\"";
  }

  void WritePeerScripts() {
    std::string menus;
    for (int p = 0; p < kPages; ++p) {
      const std::string n = std::to_string(p);
      const MenuPage& page = project->pages[p];
      std::string spu = "<subpictures format=\"NTSC\"><stream><spu start=\"00:00:00.00\" force=\"yes\" highlight=\"" +
                        File("hl" + n + ".png") + "\" select=\"" + File("hl" + n + ".png") + "\">\n";
      std::string pgc = p == 0 ? "<pgc entry=\"title\">\n" : "<pgc>\n";
      int b = 0;
      for (int i = 0; i < MenuButtonCountOf(page); ++i, ++b) {
        spu += "<button name=\"b" + std::to_string(b + 1) + "\" " + Box(MenuButtonRect(page, i)) + "/>\n";
        pgc += "<button name=\"b" + std::to_string(b + 1) + "\">jump title 1;</button>\n";
      }
      for (int i = 0; i < LinkButtonCountOf(page); ++i, ++b) {
        spu += "<button name=\"b" + std::to_string(b + 1) + "\" " + Box(LinkButtonRect(page, i)) + "/>\n";
        const int target = i == 0 ? std::max(1, p) : std::min(kPages, p + 2);
        pgc += "<button name=\"b" + std::to_string(b + 1) + "\">jump menu " + std::to_string(target) + ";</button>\n";
      }
      spu += "</spu></stream></subpictures>\n";
      WriteText(File("spu" + n + ".xml"), spu);
      pgc += "<vob file=\"" + File("menu_spu" + n + ".mpg") + "\" pause=\"inf\"/>\n</pgc>\n";
      menus += pgc;
    }
    WriteText(File("peer.xml"),
              "<dvdauthor dest=\"" + File("peer") + "\">\n<vmgm><menus>\n<video format=\"ntsc\" aspect=\"4:3\"/>\n" +
                  menus + "</menus></vmgm>\n<titleset><titles><video format=\"ntsc\" aspect=\"4:3\"/>\n" +
                  "<pgc><vob file=\"" + File("title.mpg") +
                  "\" chapters=\"0,2,4\"/><post>call vmgm menu 1;</post></pgc></titles></titleset>\n</dvdauthor>\n");

    // One still per page, its highlight, the title, the disc.
    std::string script = "set -e\ncd '" + dir + "'\nrm -rf peer\n";
    for (int p = 0; p < kPages; ++p) {
      const std::string n = std::to_string(p);
      script += "ffmpeg -nostdin -loglevel error -y -i page" + n +
                ".png -frames:v 1 -target ntsc-dvd -aspect 4:3 -an menu" + n + ".mpg\n";
      script += "spumux -m dvd spu" + n + ".xml < menu" + n + ".mpg > menu_spu" + n + ".mpg\n";
    }
    script +=
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=0x203040:s=720x480:r=30000/1001 -t 5 "
        "-target ntsc-dvd -aspect 4:3 -an title.mpg\n";
    script += "VIDEO_FORMAT=NTSC dvdauthor -x peer.xml\n";
    WriteText(File("peer.sh"), script);
  }

  ChildResult Ours() {
    return RunChild({BRAMBLING_EXE, "build", File("disc.prj"), "--output", File("ours"), "--yes", "--home", dir}, log);
  }
  ChildResult Peer() { return Shell("sh '" + File("peer.sh") + "'", log); }

  ~Bench() {
    if (!dir.empty() && !std::getenv("BRAMBLING_BENCH_KEEP")) {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  }
};

}  // namespace
}  // namespace brambling

int main(int argc, char** argv) {
  using namespace brambling;
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Bench bench;
  if (!bench.Prepare()) return 1;

  double ours = 1e30, peer = 1e30;
  long peakKiB = 0;
  for (int r = 0; r < repetitions; ++r) {
    ChildResult a = bench.Ours();
    if (a.status != 0) return bench.Fail("brambling build"), 1;
    ours = std::min(ours, a.milliseconds);
    peakKiB = std::max(peakKiB, a.peakKiB);
    ChildResult b = bench.Peer();
    if (b.status != 0) return bench.Fail("the peer pipeline"), 1;
    peer = std::min(peer, b.milliseconds);
  }
  std::printf("disc: %d title-menu pages over 720x480 plasma pictures, 1 title set, 5 s main feature\n", kPages);
  std::printf("brambling build                   %9.1f ms (best of %d)\n", ours, repetitions);
  std::printf("ffmpeg + spumux + dvdauthor       %9.1f ms (best of %d)\n", peer, repetitions);
  std::printf("ratio                             %9.1f x faster (goal 25 x)\n", peer / ours);
  std::printf("brambling build peak memory       %9.1f MiB (maximum resident set)\n", peakKiB / 1024.0);
  return 0;
}

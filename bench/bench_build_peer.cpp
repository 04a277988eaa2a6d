// `brambling build` beside a peer pipeline of Debian's tools that builds an
// equivalent disc, at several sizes: 1, 10, 40 and 128 title-menu pages and
// 99 title sets of one menu page each. Every page has a photo background of
// its own (ImageMagick plasma fractals as JPEGs of 2400 x 1500, 1280 x 800
// and 720 x 480 in turn), four menu buttons and two link buttons; one 5 s
// main feature in chapters of 2 s. The peer encodes one MPEG-2 still per
// page with ffmpeg, adds the page's highlight with spumux and authors menus
// and titles with dvdauthor. Both start from the same pages: the peer gets
// each page composited and its highlight mask from `brambling render` (made
// before timing; the peer has no renderer), our build renders them itself.
// The two run in turn (ours, the peer, ours, ...); printed per case and per
// set of processors: the median wall time of each, our time per page, the
// ratio and our build's peak memory (the largest of the runs).
//
//   build/bench/bench_build_peer [--repetitions N] [--no-peer] [--cores LIST]...
//                                [--pictures N] [--exe PATH] [--against PATH] [CASE...]
//
// CASE is 1, 10, 40, 128 (title-menu pages) or vts99; all of them when none
// is named. --cores pins both to the processors of LIST (as taskset -c takes
// them: "0-7", "0,1", "0"), each --cores one more set; without it they run
// on the processors the bench may use. --pictures N cycles N photos over
// the pages instead of one of its own for every page. --exe builds with
// another brambling (a copy of an older build, for before and after; its
// JPEG module beside it). --against runs a second brambling in turn with the
// first (ours, the other, the peer, ours, ...) and prints its median and
// ours relative to it: before and after in one run, the machine's load
// shared. The pictures are kept in
// /tmp/brambling-bench-photos between runs (made once, in parallel).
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
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "model/item_boxes.h"
#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "support/bench_runs.h"
#include "support/driver_discs.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using ChildResult = test::TimedResult;
using test::Median;
using test::ParseCpuList;

constexpr const char* kPhotoCache = "/tmp/brambling-bench-photos";
constexpr int kPhotoSizes[3][2] = {{2400, 1500}, {1280, 800}, {720, 480}};

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The photo of page p: its own plasma seed, the sizes in turn.
int photoCycle = 0;  // pictures cycled over the pages; 0: one per page

std::string PhotoPath(int p) {
  if (photoCycle > 0) p %= photoCycle;
  const int* size = kPhotoSizes[p % 3];
  return std::string(kPhotoCache) + "/plasma" + std::to_string(p + 1) + "_" + std::to_string(size[0]) + "x" +
         std::to_string(size[1]) + ".jpg";
}

// Makes the photos of pages 0 .. count - 1 that the cache lacks, 16 at a time.
bool MakePhotos(int count, const std::string& log) {
  fs::create_directories(kPhotoCache);
  std::string jobs;
  if (photoCycle > 0) count = std::min(count, photoCycle);
  for (int p = 0; p < count; ++p) {
    if (fs::exists(PhotoPath(p))) continue;
    const int* size = kPhotoSizes[p % 3];
    jobs += "convert -seed " + std::to_string(p + 1) + " -size " + std::to_string(size[0]) + "x" +
            std::to_string(size[1]) + " plasma:fractal -blur 0x1 -quality 90 JPG:" + PhotoPath(p) + ".part && mv " +
            PhotoPath(p) + ".part " + PhotoPath(p) + "\n";
  }
  if (jobs.empty()) return true;
  const std::string list = std::string(kPhotoCache) + "/jobs.txt";
  WriteText(list, jobs);
  return test::TimedShell("tr '\\n' '\\0' < " + list + " | xargs -0 -P 16 -n 1 sh -c", log).status == 0;
}

struct Case {
  std::string name;
  int pages = 0;  // one per title set when titleSets
  bool titleSets = false;
};

struct Bench {
  Case what;
  std::string dir;  // host folder with everything
  std::string log;
  std::string File(const std::string& name) const { return dir + "/" + name; }
  std::unique_ptr<Project> project;

  bool Prepare() {
    char pattern[] = "/tmp/brambling-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    dir = pattern;
    log = File("log.txt");
    if (!MakePhotos(what.pages, log)) return Fail("convert (ImageMagick)");
    project = test::NewDriverProject(10, 4);  // 5 s in chapters of 2 s
    for (int p = 0; p < what.pages; ++p) {
      const int domain = what.titleSets ? TitleSet : TitleMenu;
      int page = test::AppendPage(*project, domain, what.titleSets ? p : 0, KindRoot,
                                  {{PlayTitle}, {PlayTitle}, {PlayTitle}, {PlayTitle}});
      if (page < 0) return Fail("page store");
      test::SetBackgroundPicture(*project, page, test::ZDrive(PhotoPath(p)));
    }
    if (WriteProjectFile(*project, File("disc.prj")) != 0) return Fail("project file");
    // The peer's inputs: composited pages and their masks, made transparent
    // where no highlight is.
    std::string renders;
    for (int p = 0; p < what.pages; ++p) {
      const std::string n = std::to_string(p);
      renders +=
          std::string(BRAMBLING_EXE) + " render " + File("disc.prj") + " --page " + std::to_string(p + 1) + " --out " +
          File("page" + n + ".png") + " --mask " + File("mask" + n + ".png") + " --home " + dir + " && convert " +
          File("mask" + n + ".png") +
          " -fill '#C0C0E0' -opaque white -transparent black -type PaletteAlpha PNG8:" + File("hl" + n + ".png") + "\n";
    }
    WriteText(File("renders.txt"), renders);
    if (test::TimedShell("tr '\\n' '\\0' < " + File("renders.txt") + " | xargs -0 -P 16 -n 1 sh -c", log).status != 0)
      return Fail("brambling render");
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

  // The menu PGC of page p with its buttons (title-menu pages link to the
  // pages beside them; a title set's only page links to itself).
  std::string MenuPgc(int p) {
    const std::string n = std::to_string(p);
    const MenuPage& page = project->pages[p];
    std::string spu = "<subpictures format=\"NTSC\"><stream><spu start=\"00:00:00.00\" force=\"yes\" highlight=\"" +
                      File("hl" + n + ".png") + "\" select=\"" + File("hl" + n + ".png") + "\">\n";
    std::string pgc = what.titleSets ? "<pgc entry=\"root\">\n" : p == 0 ? "<pgc entry=\"title\">\n" : "<pgc>\n";
    int b = 0;
    for (int i = 0; i < MenuButtonCountOf(page); ++i, ++b) {
      spu += "<button name=\"b" + std::to_string(b + 1) + "\" " + Box(MenuButtonRect(page, i)) + "/>\n";
      pgc += "<button name=\"b" + std::to_string(b + 1) + "\">jump title 1;</button>\n";
    }
    for (int i = 0; i < LinkButtonCountOf(page); ++i, ++b) {
      spu += "<button name=\"b" + std::to_string(b + 1) + "\" " + Box(LinkButtonRect(page, i)) + "/>\n";
      // dvdauthor numbers menus 1 .. 99 in a jump: the pages past that link
      // to the 99th.
      const int target = what.titleSets ? 1 : std::min(99, i == 0 ? std::max(1, p) : std::min(what.pages, p + 2));
      pgc += "<button name=\"b" + std::to_string(b + 1) + "\">jump menu " + std::to_string(target) + ";</button>\n";
    }
    spu += "</spu></stream></subpictures>\n";
    WriteText(File("spu" + n + ".xml"), spu);
    return pgc + "<vob file=\"" + File("menu_spu" + n + ".mpg") + "\" pause=\"inf\"/>\n</pgc>\n";
  }

  void WritePeerScripts() {
    const std::string video = "<video format=\"ntsc\" aspect=\"4:3\"/>\n";
    const std::string title = "<titles>" + video + "<pgc><vob file=\"" + File("title.mpg") +
                              "\" chapters=\"0,2,4\"/><post>call vmgm menu 1;</post></pgc></titles>\n";
    std::string xml = "<dvdauthor dest=\"" + File("peer") + "\">\n";
    if (what.titleSets) {
      xml += "<vmgm/>\n";
      for (int p = 0; p < what.pages; ++p)
        xml += "<titleset><menus>" + video + MenuPgc(p) + "</menus>" + title + "</titleset>\n";
    } else {
      xml += "<vmgm><menus>\n" + video;
      for (int p = 0; p < what.pages; ++p) xml += MenuPgc(p);
      xml += "</menus></vmgm>\n<titleset>" + title + "</titleset>\n";
    }
    WriteText(File("peer.xml"), xml + "</dvdauthor>\n");

    // One still per page, its highlight, the title, the disc.
    std::string script = "set -e\ncd '" + dir + "'\nrm -rf peer\n";
    for (int p = 0; p < what.pages; ++p) {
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

  std::string exe = BRAMBLING_EXE;
  ChildResult Ours() { return BuildWith(exe); }
  ChildResult BuildWith(const std::string& program) {
    return test::TimedRun({program, "build", File("disc.prj"), "--output", File("ours"), "--yes", "--home", dir}, log);
  }
  ChildResult Peer() { return test::TimedShell("sh '" + File("peer.sh") + "'", log); }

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
  int repetitions = 5;
  bool peer = true;
  std::vector<Case> cases;
  std::vector<std::string> coreLists;
  std::string exe = BRAMBLING_EXE;
  std::string against;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repetitions" && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-peer") {
      peer = false;
    } else if (a == "--cores" && i + 1 < argc) {
      coreLists.push_back(argv[++i]);
    } else if (a == "--pictures" && i + 1 < argc) {
      photoCycle = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--exe" && i + 1 < argc) {
      exe = argv[++i];
    } else if (a == "--against" && i + 1 < argc) {
      against = argv[++i];
    } else if (a == "vts99") {
      cases.push_back({"99 title sets", 99, true});
    } else if (const int pages = std::atoi(a.c_str()); pages >= 1 && pages <= kMaxPages) {
      cases.push_back({std::to_string(pages) + " pages", pages, false});
    } else {
      std::fprintf(stderr,
                   "usage: bench_build_peer [--repetitions N] [--no-peer] [--cores LIST]... [--pictures N] "
                   "[--exe PATH] [--against PATH] [1|10|40|128|vts99 ...]\n");
      return 2;
    }
  }
  if (cases.empty())
    cases = {{"1 page", 1, false},
             {"10 pages", 10, false},
             {"40 pages", 40, false},
             {"128 pages", 128, false},
             {"99 title sets", 99, true}};

  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) CPU_ZERO(&all);
  std::vector<cpu_set_t> sets;
  if (!test::CpuSetsOf(coreLists, "bench_build_peer", sets)) return 2;
  if (sets.empty()) sets.push_back(all);
  std::printf(
      "photo pages (plasma JPEGs 2400x1500, 1280x800, 720x480 in turn, %s), 4 menu + 2 link buttons\n"
      "each, one 5 s main feature; medians of %d runs of each, in turn\n\n",
      photoCycle > 0 ? (std::to_string(photoCycle) + " photos cycled").c_str() : "one per page", repetitions);
  std::printf("%-14s %5s %10s %9s %12s %8s %10s\n", "case", "cpus", "brambling", "ms/page", "peer", "ratio", "peak");
  for (const Case& c : cases) {
    Bench bench;
    bench.what = c;
    bench.exe = exe;
    if (!bench.Prepare()) return 1;
    for (const cpu_set_t& set : sets) {
      // The children inherit the mask.
      if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::fprintf(stderr, "bench_build_peer: cannot run on those processors\n");
        return 1;
      }
      std::vector<double> ours, theirs, others;
      long peakKiB = 0;
      for (int r = 0; r < repetitions; ++r) {
        ChildResult a = bench.Ours();
        if (a.status != 0) return bench.Fail("brambling build"), 1;
        ours.push_back(a.seconds * 1000);
        peakKiB = std::max(peakKiB, a.peakKiB);
        if (!against.empty()) {
          ChildResult o = bench.BuildWith(against);
          if (o.status != 0) return bench.Fail("the other brambling build"), 1;
          others.push_back(o.seconds * 1000);
        }
        if (!peer) continue;
        ChildResult b = bench.Peer();
        if (b.status != 0) return bench.Fail("the peer pipeline"), 1;
        theirs.push_back(b.seconds * 1000);
      }
      sched_setaffinity(0, sizeof all, &all);
      const double mine = Median(ours);
      const int cpus = CPU_COUNT(&set);
      if (peer)
        std::printf("%-14s %5d %7.1f ms %9.2f %9.1f ms %7.1fx %6.1f MiB\n", c.name.c_str(), cpus, mine, mine / c.pages,
                    Median(theirs), Median(theirs) / mine, peakKiB / 1024.0);
      else
        std::printf("%-14s %5d %7.1f ms %9.2f %12s %8s %6.1f MiB\n", c.name.c_str(), cpus, mine, mine / c.pages, "-",
                    "-", peakKiB / 1024.0);
      if (!against.empty())
        std::printf("%-14s %5d %7.1f ms (--against; ours %+.1f %%)\n", "", cpus, Median(others),
                    100.0 * (mine - Median(others)) / Median(others));
      std::fflush(stdout);
    }
  }
  std::printf(
      "\ngoals: 10 pages >= 25x the peer on 8 processors and >= 12x on 2; 40 pages >= 40x on 8;\n"
      "128 pages <= 150 ms on 8 and <= 5 ms a page on one; 1 page <= 35 ms; peak memory of 128 pages\n"
      "<= 120 MB at any number of processors\n");
  return 0;
}

// The finished build of a film beside the peer a Linux user reaches for:
// `ffmpeg -i SRC -target ntsc-dvd -aspect A -threads N title.mpg`, then
// `dvdauthor -o DIR -x disc.xml` with the same chapters (VIDEO_FORMAT=NTSC),
// against `brambling titles` (before timing) and `brambling build --finished`
// (timed; it also builds the example project's menus, which the peer lacks).
//
// The sources are made by the bench with ffmpeg and kept in
// /tmp/brambling-bench-films between runs: a 1280 x 720 H.264/AAC film
// (BT.709, tagged) at 29.97, the same at 23.976, and the first one turned into DVD MPEG-2 by the
// peer's ffmpeg (the remux case: dvdauthor alone against our build of it).
// First the peer's own scaling (ffmpeg alone at 1, 2 and 8 threads, each on
// as many processors), then every case on every set of processors: the two
// run in turn (ours, the peer, ours, ...) pinned to the set (the children
// inherit the mask); printed: the median wall time of each, the ratio (ours
// / the peer's), our peak memory (the largest resident set of the build and
// its helpers), the bytes of each disc's title VOBs and, once per film (not
// timed), the mean luma PSNR of each disc's title against the source scaled
// to 720 x 480 (the remux against the H.264 film it was made from).
//
//   build/bench/bench_film_peer [--seconds S] [--repetitions N] [--cores LIST]...
//
// --seconds is the films' length (60 when not given); --cores pins to the
// processors of LIST (as taskset -c takes them), each --cores one more set;
// without it: "0", "0-1" and "0-7".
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
#include <string>
#include <vector>

#include "support/bench_runs.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using ChildResult = test::TimedResult;
using test::Median;
using test::ParseCpuList;

constexpr const char* kFilmCache = "/tmp/brambling-bench-films";

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The bytes of every title VOB (VTS_nn_1.VOB and on) in a VIDEO_TS folder.
uintmax_t TitleVobBytes(const fs::path& videoTs) {
  uintmax_t bytes = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(videoTs, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 12 && name.starts_with("VTS_") && name.ends_with(".VOB") && name[7] != '0')
      bytes += entry.file_size();
  }
  return bytes;
}

struct Film {
  std::string name;    // as printed
  std::string source;  // in the cache
  bool remux = false;  // the peer's step is dvdauthor alone
};

struct Bench {
  int seconds = 60;
  std::string dir;  // the working folder
  std::string log;
  std::string exe = BRAMBLING_EXE;
  std::string home;
  std::vector<std::string> marks;  // the chapter marks after 0:00, as m:ss

  std::string File(const std::string& name) const { return dir + "/" + name; }

  std::string Source(const std::string& name) const {
    return std::string(kFilmCache) + "/" + name + "_" + std::to_string(seconds) + "s_bt709";
  }

  // The films the cases use, made once (two at a time) and kept.
  bool MakeSources() {
    fs::create_directories(kFilmCache);
    const std::string length = std::to_string(seconds);
    const std::string audio = " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length;
    // High definition as it is made: BT.709, studio range, tagged.
    const std::string h264 =
        " -map 0 -map 1 -vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -colorspace bt709"
        " -color_primaries bt709 -color_trc bt709 -color_range tv -c:v libx264 -preset veryfast -c:a aac -ac 2 ";
    std::string jobs;
    for (const char* rate : {"30000/1001", "24000/1001"}) {
      const std::string path = Source(rate[0] == '3' ? "h264_2997" : "h264_23976") + ".mp4";
      if (fs::exists(path)) continue;
      jobs += "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=" + std::string(rate) +
              ":duration=" + length + audio + h264 + Quote(path + ".part.mp4") + " && mv " + Quote(path + ".part.mp4") +
              " " + Quote(path) + " &\n";
    }
    if (!jobs.empty() && test::TimedShell(jobs + "wait", log).status != 0) return false;
    const std::string dvd = Source("dvd") + ".mpg";
    if (!fs::exists(dvd) && test::TimedShell("ffmpeg -nostdin -v error -y -i " + Quote(Source("h264_2997") + ".mp4") +
                                                 " -target ntsc-dvd -aspect 16:9 " + Quote(dvd + ".part.mpg") +
                                                 " && mv " + Quote(dvd + ".part.mpg") + " " + Quote(dvd),
                                             log)
                                    .status != 0)
      return false;
    for (int t = 20; t < seconds; t += 20)
      marks.push_back(std::to_string(t / 60) + ":" + (t % 60 < 10 ? "0" : "") + std::to_string(t % 60));
    home = File("home");
    return test::TimedShell(Quote(exe) + " make-example " + Quote(File("disc.prj")) + " --home " + Quote(home), log)
               .status == 0;
  }

  std::string OurMarks() const {
    std::string list;
    for (const std::string& m : marks) list += (list.empty() ? "" : ",") + m;
    return list;
  }

  // Gives title set 1 the film (not timed: the film is only opened).
  bool Choose(const Film& film) {
    std::string command = Quote(exe) + " titles " + Quote(File("disc.prj")) + " --vts 1 --video " + Quote(film.source) +
                          " --aspect 16:9 --home " + Quote(home);
    if (!marks.empty()) command += " --chapters " + OurMarks();
    return test::TimedShell(command, log).status == 0;
  }

  ChildResult Ours() {
    fs::remove_all(File("ours"));
    return test::TimedShell(Quote(exe) + " build " + Quote(File("disc.prj")) + " --finished --yes --output " +
                                Quote(File("ours/VIDEO_TS")) + " --home " + Quote(home),
                            log);
  }

  std::string PeerEncode(const std::string& source, int threads) const {
    return "ffmpeg -nostdin -v error -y -i " + Quote(source) + " -target ntsc-dvd -aspect 16:9 -threads " +
           std::to_string(threads) + " " + Quote(File("title.mpg"));
  }

  // ffmpeg (unless the film already is DVD MPEG-2) and dvdauthor.
  ChildResult Peer(const Film& film, int threads) {
    fs::remove_all(File("peer"));
    std::string chapters = "0";
    for (const std::string& m : marks) chapters += "," + m;
    const std::string vob = film.remux ? film.source : File("title.mpg");
    std::ofstream(File("disc.xml")) << "<dvdauthor>\n <vmgm/>\n <titleset>\n  <titles>\n"
                                       "   <video format=\"ntsc\" aspect=\"16:9\"/>\n"
                                       "   <pgc>\n    <vob file=\""
                                    << vob << "\" chapters=\"" << chapters
                                    << "\"/>\n   </pgc>\n  </titles>\n </titleset>\n</dvdauthor>\n";
    const std::string author =
        "VIDEO_FORMAT=NTSC dvdauthor -o " + Quote(File("peer")) + " -x " + Quote(File("disc.xml"));
    return test::TimedShell(film.remux ? author : PeerEncode(film.source, threads) + " && " + author, log);
  }

  // The mean luma PSNR of a disc's title against the source scaled to
  // 720 x 480 by the same scaler, its samples kept as coded or (toBt601)
  // turned into BT.601, what a disc's decoder shows; frames paired by
  // presentation time from the first of each (the source's a millisecond
  // early: a picture whose 90 kHz time was rounded down meets its own
  // source picture, not the one before); 0 when ffmpeg cannot say.
  double LumaPsnr(const std::string& videoTs, const std::string& source, bool toBt601) const {
    std::vector<std::string> vobs;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(videoTs, error)) {
      const std::string name = entry.path().filename().string();
      if (name.size() == 12 && name.starts_with("VTS_01_") && name.ends_with(".VOB") && name[7] != '0')
        vobs.push_back(entry.path().string());
    }
    std::sort(vobs.begin(), vobs.end());
    std::string concat = "concat:";
    for (std::size_t i = 0; i < vobs.size(); ++i) concat += (i ? "|" : "") + vobs[i];
    const std::string out = File("psnr.txt");
    fs::remove(out);
    test::TimedShell("ffmpeg -nostdin -hide_banner -i " + Quote(concat) + " -i " + Quote(source) +
                         " -lavfi '[0:v]setpts=PTS-STARTPTS[a];[1:v]scale=720:480" +
                         (toBt601 ? ":out_color_matrix=bt601" : "") +
                         ",setpts=PTS-STARTPTS-0.001/TB[b];[a][b]psnr'"
                         " -f null - 2>&1 | grep -o 'PSNR y:[0-9.]*' > " +
                         Quote(out),
                     log);
    std::string line;
    std::ifstream(out) >> line >> line;  // "PSNR" "y:NN.NN"
    return line.size() > 2 ? std::atof(line.c_str() + 2) : 0;
  }

  int Fail(const std::string& what) const {
    std::fprintf(stderr, "bench_film_peer: %s failed; the log is %s\n", what.c_str(), log.c_str());
    return 1;
  }
};

}  // namespace
}  // namespace brambling

int main(int argc, char** argv) {
  using namespace brambling;
  Bench bench;
  int repetitions = 3;
  std::vector<std::string> coreLists;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      bench.seconds = std::max(5, std::atoi(argv[++i]));
    } else if (a == "--repetitions" && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--cores" && i + 1 < argc) {
      coreLists.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_film_peer [--seconds S] [--repetitions N] [--cores LIST]...\n");
      return 2;
    }
  }
  if (coreLists.empty()) coreLists = {"0", "0-1", "0-7"};
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) CPU_ZERO(&all);
  std::vector<cpu_set_t> sets;
  if (!test::CpuSetsOf(coreLists, "bench_film_peer", sets)) return 2;

  test::TempFolder folder;
  bench.dir = folder.path();
  bench.log = bench.File("log.txt");
  if (!bench.MakeSources()) return bench.Fail("making the films");
  const std::vector<Film> films = {{"h264 720p 29.97", bench.Source("h264_2997") + ".mp4", false},
                                   {"h264 720p 23.976", bench.Source("h264_23976") + ".mp4", false},
                                   {"dvd mpeg-2 remux", bench.Source("dvd") + ".mpg", true}};
  std::printf("films of %d s, chapters every 20 s, medians of %d runs of each, in turn\n\n", bench.seconds,
              repetitions);

  // The peer's own scaling: its encode alone, N threads on N processors.
  std::printf("%-34s %8s %10s\n", "peer ffmpeg -target ntsc-dvd", "threads", "median");
  for (int threads : {1, 2, 8}) {
    cpu_set_t set;
    ParseCpuList(threads == 1 ? "0" : "0-" + std::to_string(threads - 1), set);
    sched_setaffinity(0, sizeof set, &set);
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) {
      const ChildResult run = test::TimedShell(bench.PeerEncode(films[0].source, threads), bench.log);
      if (run.status != 0) return bench.Fail("the peer's encode");
      times.push_back(run.seconds);
    }
    sched_setaffinity(0, sizeof all, &all);
    std::printf("%-34s %8d %8.2f s\n", films[0].name.c_str(), threads, Median(times));
    std::fflush(stdout);
  }

  std::printf("\n%-18s %5s %11s %11s %7s %9s %11s %11s\n", "case", "cpus", "brambling", "peer", "ratio", "peak",
              "our VOBs", "peer VOBs");
  for (const Film& film : films) {
    if (!bench.Choose(film)) return bench.Fail("brambling titles");
    for (const cpu_set_t& set : sets) {
      const int cpus = CPU_COUNT(&set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::fprintf(stderr, "bench_film_peer: cannot run on those processors\n");
        return 1;
      }
      std::vector<double> ours, theirs;
      long peakKiB = 0;
      for (int r = 0; r < repetitions; ++r) {
        const ChildResult a = bench.Ours();
        if (a.status != 0) return bench.Fail("brambling build --finished");
        ours.push_back(a.seconds);
        peakKiB = std::max(peakKiB, a.peakKiB);
        const ChildResult b = bench.Peer(film, cpus);
        if (b.status != 0) return bench.Fail("the peer");
        theirs.push_back(b.seconds);
      }
      sched_setaffinity(0, sizeof all, &all);
      const double mine = Median(ours);
      const double peer = Median(theirs);
      std::printf("%-18s %5d %9.2f s %9.2f s %6.2fx %5.0f MiB %9.1f MB %9.1f MB\n", film.name.c_str(), cpus, mine, peer,
                  mine / peer, peakKiB / 1024.0, TitleVobBytes(bench.File("ours/VIDEO_TS")) / 1e6,
                  TitleVobBytes(bench.File("peer/VIDEO_TS")) / 1e6);
      std::fflush(stdout);
    }
    // Not timed: the last discs of each against the source.
    const std::string reference = film.remux ? films[0].source : film.source;
    for (const bool toBt601 : {true, false})
      std::printf("%-18s luma PSNR against the source at 720 x 480 %s: ours %.2f dB, the peer's %.2f dB\n",
                  film.name.c_str(), toBt601 ? "in BT.601" : "as coded",
                  bench.LumaPsnr(bench.File("ours/VIDEO_TS"), reference, toBt601),
                  bench.LumaPsnr(bench.File("peer/VIDEO_TS"), reference, toBt601));
    std::fflush(stdout);
  }
  std::printf(
      "\ngoals: the H.264 film <= 0.5x the peer on 8 processors and <= 1.0x on 2, 8 processors >= 5x one;\n"
      "the remux <= 0.5x dvdauthor on the same file\n");
  return 0;
}

// The remultiplexing of a film that already is DVD MPEG-2, beside dvdauthor
// on the same file with the same chapters. Ours as the finished build does
// it: the program stream read in place (ReadInPlaceTitle) and our
// multiplexer writing the title's VOBs straight from the film (both in this
// process); and, for comparison, the film helper's copy of the streams
// (`brambling-film encode`, a process of its own, the fall-back for films
// the reader refuses) with the multiplexer over the copy. Against
// `dvdauthor -o DIR -x disc.xml` (VIDEO_FORMAT=NTSC). All run in turn, each
// repetition; printed: the median wall time of each step, ours together,
// and the ratio to dvdauthor's.
//
// The film is made by ffmpeg (`-target ntsc-dvd -aspect 16:9` of a
// 1280 x 720 test picture with a tone) unless --source names one; chapters
// every 20 s. Run it pinned to the processors it is to use (taskset -c).
//
//   build/bench/bench_film_remux [--seconds S] [--repetitions N] [--source FILE.mpg] [--no-copy]
//                               [--keep FOLDER]  (our VOBs of the last repetition copied there)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "mux/finished_title_mux.h"
#include "mux/program_stream_reader.h"
#include "support/bench_runs.h"
#include "support/temp_folder.h"

namespace {

using namespace brambling;
namespace fs = std::filesystem;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  int repetitions = 5;
  std::string source;
  bool copy = true;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::max(5, std::atoi(argv[++i]));
    } else if (a == "--repetitions" && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--source" && i + 1 < argc) {
      source = argv[++i];
    } else if (a == "--no-copy") {
      copy = false;
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else {
      std::fprintf(
          stderr,
          "usage: bench_film_remux [--seconds S] [--repetitions N] [--source FILE.mpg] [--no-copy] [--keep FOLDER]\n");
      return 2;
    }
  }
  test::TempFolder folder;
  const std::string log = folder / "log.txt";
  if (source.empty()) {
    source = folder / "dvd.mpg";
    const std::string make =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30000/1001:duration=" +
        std::to_string(seconds) + " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
        " -target ntsc-dvd -aspect 16:9 " + Quote(source);
    if (test::TimedShell(make, log).status != 0) {
      std::fprintf(stderr, "bench_film_remux: ffmpeg could not make the film; the log is %s\n", log.c_str());
      return 1;
    }
  }
  std::string ourMarks, peerMarks = "0";
  for (int t = 20; t < seconds; t += 20) {
    ourMarks += (ourMarks.empty() ? "" : ",") + std::to_string(int64_t{t} * 90000);
    peerMarks += "," + std::to_string(t / 60) + ":" + (t % 60 < 10 ? "0" : "") + std::to_string(t % 60);
  }
  std::ofstream(folder / "disc.xml") << "<dvdauthor>\n <vmgm/>\n <titleset>\n  <titles>\n"
                                        "   <video format=\"ntsc\" aspect=\"16:9\"/>\n   <pgc>\n    <vob file=\""
                                     << source << "\" chapters=\"" << peerMarks
                                     << "\"/>\n   </pgc>\n  </titles>\n </titleset>\n</dvdauthor>\n";

  std::vector<int64_t> chapterTicks;
  for (int t = 20; t < seconds; t += 20) chapterTicks.push_back(int64_t{t} * 90000);
  auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The title's VOBs into folder/name; the seconds it took, or -1.
  auto multiplex = [&](const film::TitleStreams& title, const InPlaceTitle* read, const std::string& name,
                       double& megabytes) {
    const std::string vobs = folder / name;
    fs::remove_all(vobs);
    fs::create_directories(vobs);
    FinishedTitleLayout layout;
    std::string error;
    FinishedMuxHooks hooks;
    if (read) read->HandOver(hooks);
    const auto start = std::chrono::steady_clock::now();
    if (WriteFinishedTitleVobs(title, vobs, 1, layout, hooks, error) != FinishedMuxStatus::Done) {
      std::fprintf(stderr, "bench_film_remux: %s\n", error.c_str());
      return -1.0;
    }
    const double seconds = since(start);
    megabytes = 0;
    for (uint32_t sectors : layout.vobFileSectors) megabytes += sectors * 2048.0 / 1e6;
    return seconds;
  };

  std::vector<double> read, inPlaceMux, inPlace, helper, copyMux, copied, peer;
  double megabytes = 0, copyMegabytes = 0;
  for (int r = 0; r < repetitions; ++r) {
    InPlaceRequest request;
    request.filmHostPath = source;
    request.chapterTicks = chapterTicks;
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<InPlaceTitle> title = ReadInPlaceTitle(request, reason);
    if (!title) {
      std::fprintf(stderr, "bench_film_remux: the reader refuses the film: %s\n", reason.c_str());
      return 1;
    }
    read.push_back(since(start));
    inPlaceMux.push_back(multiplex(title->streams, &*title, "ours", megabytes));
    if (inPlaceMux.back() < 0) return 1;
    inPlace.push_back(read.back() + inPlaceMux.back());

    if (copy) {
      const std::string streams = folder / "title";
      fs::remove_all(streams);
      std::vector<std::string> run = {BRAMBLING_FILM_HELPER, "encode", source, "--out", streams};
      if (!ourMarks.empty()) run.insert(run.end(), {"--chapters", ourMarks});
      const test::TimedResult ran = test::TimedRun(run, log);
      film::TitleStreams title;
      std::string error;
      if (ran.status != 0 || !film::ReadTitleStreams(streams + "/title.json", title, error) || !title.remultiplexed) {
        std::fprintf(stderr, "bench_film_remux: the helper did not remultiplex the film (%s); the log is %s\n",
                     title.notRemultiplexedBecause.c_str(), log.c_str());
        return 1;
      }
      helper.push_back(ran.seconds);
      copyMux.push_back(multiplex(title, nullptr, "copy", copyMegabytes));
      if (copyMux.back() < 0) return 1;
      copied.push_back(helper.back() + copyMux.back());
    }

    fs::remove_all(folder / "peer");
    const test::TimedResult authored = test::TimedShell(
        "VIDEO_FORMAT=NTSC dvdauthor -o " + Quote(folder / "peer") + " -x " + Quote(folder / "disc.xml"), log);
    if (authored.status != 0) {
      std::fprintf(stderr, "bench_film_remux: dvdauthor failed; the log is %s\n", log.c_str());
      return 1;
    }
    peer.push_back(authored.seconds);
  }
  if (!keep.empty()) {
    fs::remove_all(keep);
    fs::copy(folder / "ours", keep, fs::copy_options::recursive);
  }
  std::printf("DVD MPEG-2 film %s, %.1f MB of title VOBs, medians of %d\n", source.c_str(), megabytes, repetitions);
  std::printf("  read in place            %7.3f s\n", test::Median(read));
  std::printf("  our multiplexer          %7.3f s\n", test::Median(inPlaceMux));
  std::printf("  ours together            %7.3f s\n", test::Median(inPlace));
  if (copy) {
    std::printf("  helper copy              %7.3f s\n", test::Median(helper));
    std::printf("  multiplexer of the copy  %7.3f s\n", test::Median(copyMux));
    std::printf("  the copy's way together  %7.3f s  (%.1f MB)\n", test::Median(copied), copyMegabytes);
  }
  std::printf("  dvdauthor                %7.3f s\n", test::Median(peer));
  std::printf("  ratio                    %7.2fx  (goal <= 0.5x)\n", test::Median(inPlace) / test::Median(peer));
  return 0;
}

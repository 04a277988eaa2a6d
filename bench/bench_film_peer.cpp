// The finished build of a film beside the peer a Linux user reaches for:
// `ffmpeg -i SRC -target ntsc-dvd -aspect 16:9 -threads N title.mpg`, then
// `dvdauthor -o DIR -x disc.xml` with the same chapters (VIDEO_FORMAT=NTSC),
// against `brambling titles` (before timing) and `brambling build --finished
// --jobs N` (timed; it also builds the example project's menus, which the
// peer lacks). Every command is printed as it runs.
//
// The sources are made by the bench with ffmpeg and kept in
// /tmp/brambling-bench-films between runs: 1280 x 720 H.264/AAC (BT.709,
// tagged) at 29.97 and at 23.976, and the first one turned into DVD MPEG-2
// by the peer's ffmpeg (the remux case: dvdauthor alone against our build of
// it). Their pictures cost an encoder what a film does: testsrc2's moving
// pattern under fresh grain every frame (noise=alls=12:allf=t) in 8 Mbit/s
// of H.264, a film's rate at 720p: no two frames are alike, and MPEG-2 at
// a DVD's 8 Mbit/s runs out of bits before its finest quantiser (with less
// grain both encoders reach it and the quality says nothing).
//
// Timing: first the peer's own scaling (its encode alone, N threads on the
// N processors of each set), then every case on every set: ours and the
// peer's in turn (ours, the peer's, ours, ...) pinned to the set (the
// children inherit the mask); printed: the median wall time of each, the
// ratio (ours / the peer's), the peak memory of each (the largest resident
// set of the program and its helpers, from wait4) and the bytes of each
// disc's title VOBs.
//
// Quality (not timed, on the processors the bench was started on): our disc
// of each H.264 film, then the peer's at the same video bytes (its -b:v set
// from our average video rate and corrected until the two elementary
// streams are within 1 %); the luma PSNR of each decoded title against the
// source scaled to 720 x 480 by the same scaler (swscale, bicubic) in its
// own matrix, in the colours each disc carries: the peer's its source's
// BT.709 samples as coded (frames paired by presentation time), ours those
// changed into BT.601 exactly by the bench (floating point, nothing
// clipped; pictures paired one for one), and, for the record, ours against
// the scaler's own change into BT.601 (through R'G'B' at the source's
// size, clipped), the reference used before; the frames at our
// segment seams against their neighbours; for the 23.976 film the decoded
// frames equal to the one before (a film shown at 29.97 by repeated
// pictures instead of repeated fields has one in five). The remux: whether
// our title carries the source's video bytes as they stood (but the
// broken_link bits of chapters on open GOPs).
//
//   build/bench/bench_film_peer [--seconds S] [--repetitions N] [--one-core-repetitions N]
//                               [--cores LIST]... [--no-timing] [--no-quality] [--keep DIR] [--film NAME]
//                               [--brambling EXE] [--chains EXE]
//
// --seconds is the films' length (600 when not given); --cores pins to the
// processors of LIST (as taskset -c takes them), each --cores one more set;
// without it: "0-7", "0-1" and "0". --one-core-repetitions: the runs on a
// set of one processor (default: --repetitions). --keep DIR keeps the discs.
// --film NAME: only the cases whose name holds NAME ("29.97", "23.976",
// "remux"). --brambling EXE: another build's program (its film helper
// beside it) in place of this build's. --chains EXE: after the rest, this
// build's film helper beside another build's at the same video bytes
// (Chains below).
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/bench_runs.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::Median;
using test::ParseCpuList;
using test::ShellQuote;
using test::TimedResult;

constexpr const char* kFilmCache = "/tmp/brambling-bench-films";
constexpr int kChapterSeconds = 120;
constexpr double kByteTolerance = 0.01;
constexpr double kDuplicateMse = 1.0;  // luma MSE to the frame before below which a frame is a repeat

std::string Cpus(const cpu_set_t& set) {
  std::string list;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    int last = c;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    list += (list.empty() ? "" : ",") + std::to_string(c) + (last > c ? "-" + std::to_string(last) : "");
    c = last;
  }
  return list;
}

// The title VOBs (VTS_01_1.VOB and on) of a VIDEO_TS folder, in order.
std::vector<std::string> TitleVobs(const fs::path& videoTs) {
  std::vector<std::string> vobs;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(videoTs, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 12 && name.starts_with("VTS_01_") && name.ends_with(".VOB") && name[7] != '0')
      vobs.push_back(entry.path().string());
  }
  std::sort(vobs.begin(), vobs.end());
  return vobs;
}

uintmax_t TitleVobBytes(const fs::path& videoTs) {
  uintmax_t bytes = 0;
  for (const std::string& vob : TitleVobs(videoTs)) bytes += fs::file_size(vob);
  return bytes;
}

std::string ConcatOf(const std::vector<std::string>& files) {
  std::string concat = "concat:";
  for (std::size_t i = 0; i < files.size(); ++i) concat += (i ? "|" : "") + files[i];
  return concat;
}

// A title as ffmpeg takes it: a VIDEO_TS folder's title VOBs joined, or a
// video elementary stream as it is.
std::string TitleInput(const std::string& title) {
  return fs::is_directory(title) ? ConcatOf(TitleVobs(title)) : title;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double PsnrOfMse(double mse) { return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99; }

struct Film {
  std::string name;    // as printed
  std::string source;  // in the cache
  int rate = 0;        // 2997 or 23976
  bool remux = false;  // the peer's step is dvdauthor alone
};

struct Bench {
  int seconds = 600;
  std::string dir;  // the working folder
  std::string log;
  std::string exe = BRAMBLING_EXE;
  std::string home;
  std::vector<std::string> marks;  // the chapter marks after 0:00, as m:ss
  bool ourJobs = false;            // build --finished takes --jobs
  std::string only;                // --film: the cases whose name holds it
  bool Skips(const std::string& name) const { return !only.empty() && name.find(only) == std::string::npos; }

  std::string File(const std::string& name) const { return dir + "/" + name; }

  std::string Source(const std::string& name) const {
    return std::string(kFilmCache) + "/" + name + "_" + std::to_string(seconds) + "s_film";
  }

  TimedResult Shell(const std::string& command, bool print = true) const {
    if (print) {
      std::printf("  $ %s\n", command.c_str());
      std::fflush(stdout);
    }
    return test::TimedShell(command, log);
  }

  std::string MakeFilm(const std::string& size, const std::string& rate, const std::string& path) const {
    const std::string length = std::to_string(seconds);
    return "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + size + ":rate=" + rate + ":duration=" + length +
           " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length +
           " -map 0 -map 1 -vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p,noise=alls=12:allf=t"
           " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv -c:v libx264 -preset veryfast"
           " -b:v 8M -maxrate 12M -bufsize 16M -threads 2 -c:a aac -ac 2 " +
           ShellQuote(path + ".part.mp4") + " && mv " + ShellQuote(path + ".part.mp4") + " " + ShellQuote(path);
  }

  // The films the cases use, made once (two at a time) and kept.
  bool MakeSources() {
    fs::create_directories(kFilmCache);
    std::printf("sources (made once, kept in %s):\n", kFilmCache);
    std::string jobs;
    for (const char* rate : {"30000/1001", "24000/1001"}) {
      const std::string path = Source(rate[0] == '3' ? "h264_2997" : "h264_23976") + ".mp4";
      const std::string make = MakeFilm("1280x720", rate, path);
      std::printf("  $ %s\n", make.c_str());
      if (!fs::exists(path)) jobs += make + " &\n";
    }
    if (!jobs.empty() && Shell(jobs + "wait", false).status != 0) return false;
    const std::string dvd = Source("dvd") + ".mpg";
    const std::string make = "ffmpeg -nostdin -v error -y -i " + ShellQuote(Source("h264_2997") + ".mp4") +
                             " -target ntsc-dvd -aspect 16:9 -threads 2 " + ShellQuote(dvd + ".part.mpg") + " && mv " +
                             ShellQuote(dvd + ".part.mpg") + " " + ShellQuote(dvd);
    std::printf("  $ %s\n", make.c_str());
    if (!fs::exists(dvd) && Shell(make, false).status != 0) return false;
    for (int t = kChapterSeconds; t < seconds; t += kChapterSeconds)
      marks.push_back(std::to_string(t / 60) + ":" + (t % 60 < 10 ? "0" : "") + std::to_string(t % 60));
    home = File("home");
    if (Shell(ShellQuote(exe) + " make-example " + ShellQuote(File("disc.prj")) + " --home " + ShellQuote(home))
            .status != 0)
      return false;
    ourJobs = Shell(ShellQuote(exe) + " build --help 2>&1 | grep -q -e --jobs", false).status == 0;
    return true;
  }

  // Gives title set 1 the film (not timed: the film is only opened).
  bool Choose(const Film& film) {
    std::string command = ShellQuote(exe) + " titles " + ShellQuote(File("disc.prj")) + " --vts 1 --video " +
                          ShellQuote(film.source) + " --aspect 16:9 --home " + ShellQuote(home);
    for (std::size_t i = 0; i < marks.size(); ++i) command += (i ? "," : " --chapters ") + marks[i];
    return Shell(command).status == 0;
  }

  std::string OurBuild(int jobs, const std::string& out) const {
    return ShellQuote(exe) + " build " + ShellQuote(File("disc.prj")) + " --finished --yes --output " +
           ShellQuote(File(out + "/VIDEO_TS")) + (ourJobs ? " --jobs " + std::to_string(jobs) : "") + " --home " +
           ShellQuote(home);
  }

  TimedResult Ours(int jobs, bool print, const std::string& out = "ours") const {
    fs::remove_all(File(out));
    return Shell(OurBuild(jobs, out), print);
  }

  // The peer's encode; rate: its -b:v (0: the DVD target's own 6 Mbit/s).
  std::string PeerEncode(const std::string& source, int threads, int64_t rate = 0) const {
    return "ffmpeg -nostdin -v error -y -i " + ShellQuote(source) + " -target ntsc-dvd -aspect 16:9" +
           (rate ? " -b:v " + std::to_string(rate) : "") + " -threads " + std::to_string(threads) + " " +
           ShellQuote(File("title.mpg"));
  }

  std::string PeerAuthor(const Film& film, const std::string& out) const {
    std::string chapters = "0";
    for (const std::string& m : marks) chapters += "," + m;
    const std::string vob = film.remux ? film.source : File("title.mpg");
    std::ofstream(File("disc.xml")) << "<dvdauthor>\n <vmgm/>\n <titleset>\n  <titles>\n"
                                       "   <video format=\"ntsc\" aspect=\"16:9\"/>\n"
                                       "   <pgc>\n    <vob file=\""
                                    << vob << "\" chapters=\"" << chapters
                                    << "\"/>\n   </pgc>\n  </titles>\n </titleset>\n</dvdauthor>\n";
    return "VIDEO_FORMAT=NTSC dvdauthor -o " + ShellQuote(File(out)) + " -x " + ShellQuote(File("disc.xml"));
  }

  // ffmpeg (unless the film already is DVD MPEG-2) and dvdauthor.
  TimedResult Peer(const Film& film, int threads, bool print, int64_t rate = 0, const std::string& out = "peer") const {
    fs::remove_all(File(out));
    const std::string author = PeerAuthor(film, out);
    return Shell(film.remux ? author : PeerEncode(film.source, threads, rate) + " && " + author, print);
  }

  // The video elementary stream of a disc's title, as its VOBs carry it.
  std::optional<uintmax_t> VideoBytes(const std::string& videoTs, const std::string& out) const {
    fs::remove(out);
    if (Shell("ffmpeg -nostdin -v error -y -i " + ShellQuote(ConcatOf(TitleVobs(videoTs))) +
                  " -map 0:v:0 -c copy -f mpeg2video " + ShellQuote(out),
              false)
            .status != 0)
      return std::nullopt;
    return fs::file_size(out);
  }

  // The picture types of a video elementary stream in display order
  // ("IBBP..."), as ffprobe decodes them.
  std::string PictureTypes(const std::string& m2v) const {
    const std::string out = File("types.txt");
    Shell("ffprobe -v error -select_streams v:0 -show_entries frame=pict_type -of csv=p=0 " + ShellQuote(m2v) +
              " | tr -cd IPB > " + ShellQuote(out),
          false);
    return Slurp(out);
  }

  // The scale of the reference: the source to 720 x 480 by swscale's bicubic
  // (what both encoders scale with), into BT.601 (ours) or kept (the peer's).
  static std::string Reference(bool toBt601) {
    return std::string("scale=720:480:flags=bicubic") +
           (toBt601 ? ":in_color_matrix=bt709:in_range=limited:out_color_matrix=bt601:out_range=limited" : "");
  }

  // The luma MSE of every decoded frame of a disc's title against the
  // source's frame nearest its presentation time (the source's times half
  // a 29.97 frame early: a title picture meets its own source picture
  // whether its time was rounded down, as 90 kHz ticks are, or to the
  // nearest frame, as the peer's rate conversion does). Empty when ffmpeg
  // cannot say.
  // titleFilters go before the title's times are taken (decimate: its
  // repeated pictures left out).
  std::vector<double> FrameMse(const std::string& videoTs, const std::string& source, bool toBt601,
                               const std::string& titleFilters = "") const {
    const std::string stats = File("psnr_frames.txt");
    fs::remove(stats);
    Shell("ffmpeg -nostdin -v error -i " + ShellQuote(TitleInput(videoTs)) + " -i " + ShellQuote(source) +
              " -lavfi '[0:v]" + (titleFilters.empty() ? "" : titleFilters + ",") + "setpts=PTS-STARTPTS[a];[1:v]" +
              Reference(toBt601) + ",setpts=PTS-STARTPTS-0.0166/TB[b];[a][b]psnr=stats_file=" + stats + "' -f null -",
          false);
    std::vector<double> mse;
    std::ifstream in(stats);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t at = line.find("mse_y:");
      if (at != std::string::npos) mse.push_back(std::atof(line.c_str() + at + 6));
    }
    return mse;
  }

  // The luma MSE of every decoded frame of a disc's BT.601 title against a
  // reference that favours no chain: the source scaled to 720 x 480 by the
  // same scaler (swscale, bicubic) in its own BT.709, then changed into
  // BT.601 here in floating point through R'G'B' without clipping (the
  // luma taking the colour differences at its own place: MPEG-2's 4:2:0
  // siting, bilinear, the edge repeated), not rounded. Both decoded one for
  // one (no frame repeated or dropped for a rate) and paired in order, as a
  // title of a progressive film holds the source's pictures one for one;
  // frames counts the pairs, sourceFrames the source's pictures. Empty when
  // ffmpeg cannot say.
  std::vector<double> NeutralFrameMse(const std::string& videoTs, const std::string& source, int& sourceFrames) const {
    const auto rawOf = [&](const std::string& input, const std::string& filters) {
      return "ffmpeg -nostdin -v error -i " + ShellQuote(input) + " -map 0:v:0 -fps_mode passthrough" +
             (filters.empty() ? "" : " -vf " + filters) + " -pix_fmt yuv420p -f rawvideo - 2>>" + ShellQuote(log);
    };
    FILE* title = popen(rawOf(TitleInput(videoTs), "").c_str(), "r");
    FILE* scaled = popen(rawOf(source,
                               "scale=720:480:flags=bicubic:in_color_matrix=bt709:in_range=limited:"
                               "out_color_matrix=bt709:out_range=limited,format=yuv420p")
                             .c_str(),
                         "r");
    std::vector<double> mse;
    sourceFrames = 0;
    if (title == nullptr || scaled == nullptr) {
      if (title) pclose(title);
      if (scaled) pclose(scaled);
      return mse;
    }
    constexpr int w = 720, h = 480, cw = w / 2, ch = h / 2;
    constexpr std::size_t frameBytes = w * h * 3 / 2;
    std::vector<uint8_t> ours(frameBytes), theirs(frameBytes);
    // BT.709 Y'PbPr to R'G'B' to BT.601 Y': only the luma is compared.
    constexpr double kr709 = 0.2126, kb709 = 0.0722, kr601 = 0.299, kb601 = 0.114;
    const auto luma601 = [&](double y, double cb, double cr) {
      const double e = (y - 16) / 219, pb = (cb - 128) / 224, pr = (cr - 128) / 224;
      const double r = e + 2 * (1 - kr709) * pr;
      const double b = e + 2 * (1 - kb709) * pb;
      const double g = (e - kr709 * r - kb709 * b) / (1 - kr709 - kb709);
      return 16 + 219 * (kr601 * r + (1 - kr601 - kb601) * g + kb601 * b);
    };
    for (;;) {
      const bool gotTheirs = std::fread(theirs.data(), 1, frameBytes, scaled) == frameBytes;
      sourceFrames += gotTheirs;
      if (!gotTheirs || std::fread(ours.data(), 1, frameBytes, title) != frameBytes) break;
      const uint8_t* yPlane = theirs.data();
      const uint8_t* cbPlane = yPlane + w * h;
      const uint8_t* crPlane = cbPlane + cw * ch;
      // A chroma plane's value at luma (x, y): chroma (i, j) sits at luma
      // (2i, 2j + 0.5); bilinear between the two columns and rows around.
      double sum = 0;
      for (int y = 0; y < h; ++y) {
        const double cy = (y - 0.5) / 2.0;
        const int j = static_cast<int>(std::floor(cy));
        const double fy = cy - j;
        const int j0 = std::clamp(j, 0, ch - 1) * cw, j1 = std::clamp(j + 1, 0, ch - 1) * cw;
        for (int x = 0; x < w; ++x) {
          const int i0 = x / 2, i1 = std::min(x / 2 + x % 2, cw - 1);
          const double fx = x % 2 ? 0.5 : 0.0;
          const auto at = [&](const uint8_t* plane) {
            return (1 - fy) * ((1 - fx) * plane[j0 + i0] + fx * plane[j0 + i1]) +
                   fy * ((1 - fx) * plane[j1 + i0] + fx * plane[j1 + i1]);
          };
          const double reference = luma601(yPlane[y * w + x], at(cbPlane), at(crPlane));
          const double error = ours[static_cast<std::size_t>(y * w + x)] - reference;
          sum += error * error;
        }
      }
      mse.push_back(sum / (w * h));
    }
    // (the rest of the source counted, so a title short of pictures shows)
    while (std::fread(theirs.data(), 1, frameBytes, scaled) == frameBytes) ++sourceFrames;
    pclose(title);
    pclose(scaled);
    return mse;
  }

  // Frames of a stream decoded one for one (no frame repeated or dropped
  // for a rate) whose luma differs from the frame before by an MSE below
  // kDuplicateMse; the stream's frames are counted into frames.
  int RepeatedFrames(const std::string& input, const std::string& filters, int& frames) const {
    const std::string command = "ffmpeg -nostdin -v error -i " + ShellQuote(input) +
                                " -map 0:v:0 -fps_mode passthrough" + (filters.empty() ? "" : " -vf " + filters) +
                                " -pix_fmt gray -f rawvideo - 2>>" + ShellQuote(log);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    const std::size_t size = 720 * 480;
    std::vector<uint8_t> before(size), frame(size);
    int repeated = 0;
    frames = 0;
    while (std::fread(frame.data(), 1, size, pipe) == size) {
      if (frames > 0) {
        double sum = 0;
        for (std::size_t i = 0; i < size; ++i) sum += (frame[i] - before[i]) * (frame[i] - before[i]);
        if (sum / static_cast<double>(size) < kDuplicateMse) ++repeated;
      }
      ++frames;
      std::swap(frame, before);
    }
    pclose(pipe);
    return repeated;
  }

  int Fail(const std::string& what) const {
    std::fprintf(stderr, "bench_film_peer: %s failed; the log is %s\n", what.c_str(), log.c_str());
    return 1;
  }
};

double MeanPsnr(const std::vector<double>& mse) {
  double sum = 0;
  for (double m : mse) sum += m;
  return mse.empty() ? 0 : PsnrOfMse(sum / static_cast<double>(mse.size()));
}

// How far a frame's PSNR lies below its neighbours': the mean over the
// frames within kNeighbourFrames on either side, the frame's own
// surroundings (within kOwnFrames) left out.
constexpr int kNeighbourFrames = 15;
constexpr int kOwnFrames = 2;
constexpr double kSeamDip = 1.5;  // the most a frame at a seam may lie below its neighbours (dB)
double DipBelowNeighbours(const std::vector<double>& psnr, int f) {
  double sum = 0;
  int count = 0;
  for (int g = f - kNeighbourFrames; g <= f + kNeighbourFrames; ++g) {
    if (g < 0 || g >= static_cast<int>(psnr.size()) || std::abs(g - f) <= kOwnFrames) continue;
    sum += psnr[static_cast<std::size_t>(g)];
    ++count;
  }
  return count ? sum / count - psnr[static_cast<std::size_t>(f)] : 0;
}

// The film helper cuts a film into segments of whole GOPs: a segment opens
// at the first GOP start at least kSegmentPictures pictures after the
// start of the one before (its SegmentCadence: by the picture index and the
// GOP starts alone). The GOP starts are the I pictures (one a GOP).
constexpr int kSegmentPictures = 45;

// The first picture (in display order) of every segment after the first.
std::vector<int> SegmentSeams(const std::string& pictureTypes) {
  std::vector<int> seams;
  int start = 0;
  for (int index = 0; index < static_cast<int>(pictureTypes.size()); ++index) {
    if (pictureTypes[static_cast<std::size_t>(index)] == 'I' && index - start >= kSegmentPictures) {
      start = index;
      seams.push_back(index);
    }
  }
  return seams;
}

int Timing(Bench& bench, const std::vector<Film>& films, const std::vector<cpu_set_t>& sets, int repetitions,
           int oneCoreRepetitions, const cpu_set_t& all) {
  const auto runsOn = [&](const cpu_set_t& set) { return CPU_COUNT(&set) == 1 ? oneCoreRepetitions : repetitions; };
  std::printf("\npeer's own scaling: its encode alone, N threads pinned to N processors\n");
  for (const cpu_set_t& set : sets) {
    const int threads = CPU_COUNT(&set);
    sched_setaffinity(0, sizeof set, &set);
    std::vector<double> times;
    for (int r = 0; r < runsOn(set); ++r) {
      const TimedResult run = bench.Shell(bench.PeerEncode(films[0].source, threads), r == 0);
      if (run.status != 0) return bench.Fail("the peer's encode");
      times.push_back(run.seconds);
    }
    sched_setaffinity(0, sizeof all, &all);
    std::printf("  %-20s threads %d on %-5s median of %d: %8.2f s\n", films[0].name.c_str(), threads, Cpus(set).c_str(),
                runsOn(set), Median(times));
    std::fflush(stdout);
  }

  std::printf("\n%-18s %-5s %4s %11s %11s %7s %9s %9s %11s %11s\n", "case", "cpus", "runs", "brambling", "peer",
              "ratio", "our peak", "peer peak", "our VOBs", "peer VOBs");
  // The remux first: it is the shortest.
  for (const std::size_t f : {std::size_t{2}, std::size_t{0}, std::size_t{1}}) {
    const Film& film = films[f];
    if (bench.Skips(film.name)) continue;
    std::printf("%s:\n", film.name.c_str());
    if (!bench.Choose(film)) return bench.Fail("brambling titles");
    for (const cpu_set_t& set : sets) {
      const int cpus = CPU_COUNT(&set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::fprintf(stderr, "bench_film_peer: cannot run on those processors\n");
        return 1;
      }
      std::vector<double> ours, theirs;
      long ourPeak = 0, peerPeak = 0;
      for (int r = 0; r < runsOn(set); ++r) {
        const TimedResult a = bench.Ours(cpus, r == 0);
        if (a.status != 0) return bench.Fail("brambling build --finished");
        ours.push_back(a.seconds);
        ourPeak = std::max(ourPeak, a.peakKiB);
        const TimedResult b = bench.Peer(film, cpus, r == 0);
        if (b.status != 0) return bench.Fail("the peer");
        theirs.push_back(b.seconds);
        peerPeak = std::max(peerPeak, b.peakKiB);
      }
      sched_setaffinity(0, sizeof all, &all);
      const double mine = Median(ours);
      const double peer = Median(theirs);
      std::printf("%-18s %-5s %4d %9.2f s %9.2f s %6.2fx %5.0f MiB %5.0f MiB %8.1f MB %8.1f MB\n", film.name.c_str(),
                  Cpus(set).c_str(), runsOn(set), mine, peer, mine / peer, ourPeak / 1024.0, peerPeak / 1024.0,
                  TitleVobBytes(bench.File("ours/VIDEO_TS")) / 1e6, TitleVobBytes(bench.File("peer/VIDEO_TS")) / 1e6);
      std::fflush(stdout);
    }
  }
  std::printf(
      "\ngoals: the H.264 film <= 0.5x the peer on 8 processors and <= 1.0x on 2, 8 processors >= 5x one;\n"
      "the remux <= 0.5x dvdauthor on the same file\n");
  return 0;
}

int Quality(Bench& bench, const std::vector<Film>& films, const cpu_set_t& all) {
  const int cpus = CPU_COUNT(&all);
  std::printf("\nquality on processors %s (not timed)\n", Cpus(all).c_str());
  const Film& first = films[0];
  for (const Film& film : films) {
    if (bench.Skips(film.name)) continue;
    std::printf("%s:\n", film.name.c_str());
    if (!bench.Choose(film)) return bench.Fail("brambling titles");
    if (bench.Ours(cpus, true).status != 0) return bench.Fail("brambling build --finished");
    const std::string ours = bench.File("ours/VIDEO_TS");
    const std::optional<uintmax_t> ourBytes = bench.VideoBytes(ours, bench.File("ours.m2v"));
    if (!ourBytes) return bench.Fail("reading our title's video");
    const double rate = *ourBytes * 8.0 / bench.seconds;
    if (film.remux) {
      bench.Shell("ffmpeg -nostdin -v error -y -i " + ShellQuote(film.source) + " -map 0:v:0 -c copy -f mpeg2video " +
                      ShellQuote(bench.File("source.m2v")),
                  false);
      // Copied pictures keep the stream's length; a chapter on an open GOP
      // changes its broken_link bit only.
      const uintmax_t sourceBytes = fs::file_size(bench.File("source.m2v"));
      const std::string differing = bench.File("differing.txt");
      bench.Shell("cmp -l " + ShellQuote(bench.File("source.m2v")) + " " + ShellQuote(bench.File("ours.m2v")) +
                      " | wc -l > " + ShellQuote(differing),
                  false);
      if (sourceBytes == *ourBytes)
        std::printf("  our title's video: the source's %ju bytes as they stood but %ld\n", sourceBytes,
                    std::atol(Slurp(differing).c_str()));
      else
        std::printf("  our title's video: %ju bytes, re-encoded (the source's: %ju bytes)\n", *ourBytes, sourceBytes);
      if (bench.Peer(film, cpus, true).status != 0) return bench.Fail("the peer");
      for (const bool toBt601 : {false, true})
        std::printf("  luma PSNR against the H.264 film it was made from, %s: ours %.2f dB, the peer's %.2f dB\n",
                    toBt601 ? "in BT.601" : "as coded", MeanPsnr(bench.FrameMse(ours, first.source, toBt601)),
                    MeanPsnr(bench.FrameMse(bench.File("peer/VIDEO_TS"), first.source, toBt601)));
      continue;
    }
    // The peer at the same video bytes: its -b:v from our average rate,
    // corrected by the ratio of the bytes until within kByteTolerance.
    int64_t peerRate = static_cast<int64_t>(rate);
    uintmax_t peerBytes = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (bench.Peer(film, cpus, true, peerRate).status != 0) return bench.Fail("the peer");
      const std::optional<uintmax_t> bytes = bench.VideoBytes(bench.File("peer/VIDEO_TS"), bench.File("peer.m2v"));
      if (!bytes) return bench.Fail("reading the peer's title's video");
      peerBytes = *bytes;
      if (std::abs(static_cast<double>(peerBytes) / *ourBytes - 1) <= kByteTolerance) break;
      peerRate = static_cast<int64_t>(peerRate * static_cast<double>(*ourBytes) / peerBytes);
    }
    std::printf("  video bytes: ours %ju (%.3f Mbit/s), the peer's %ju at -b:v %jd (%+.2f %%)\n", *ourBytes, rate / 1e6,
                peerBytes, static_cast<intmax_t>(peerRate), (static_cast<double>(peerBytes) / *ourBytes - 1) * 100);
    // Ours against the neutral reference; against the one the quality was
    // measured by before (the source changed into BT.601 by the scaler,
    // through R'G'B' at the source's size, clipped), for the record.
    int sourceFrames = 0;
    const std::vector<double> ourMse = bench.NeutralFrameMse(ours, film.source, sourceFrames);
    const std::vector<double> ourOldMse = bench.FrameMse(ours, film.source, true);
    // The peer shows a 23.976 film at 29.97 by repeating one picture in
    // five, and its rate conversion puts pictures at times other than their
    // source's; its coding is measured on its own pictures, the repeated
    // ones left out (ffmpeg's decimate), and as shown.
    const bool film24 = film.rate == 23976;
    const std::vector<double> peerMse =
        bench.FrameMse(bench.File("peer/VIDEO_TS"), film.source, false, film24 ? "decimate" : "");
    const double ourPsnr = MeanPsnr(ourMse);
    const double peerPsnr = MeanPsnr(peerMse);
    std::printf(
        "  luma PSNR, each against the source scaled in its own matrix, in the colours it carries: ours %.3f dB"
        " (%zu of %d frames, changed into BT.601 exactly), the peer's %.3f dB (%zu frames, as coded%s): %+.3f dB\n",
        ourPsnr, ourMse.size(), sourceFrames, peerPsnr, peerMse.size(), film24 ? ", repeated pictures left out" : "",
        ourPsnr - peerPsnr);
    std::printf("  ours against the source changed into BT.601 by the scaler (through R'G'B', clipped): %.3f dB\n",
                MeanPsnr(ourOldMse));
    if (film24)
      std::printf("  the peer's as shown at 29.97, paired by time: %.3f dB\n",
                  MeanPsnr(bench.FrameMse(bench.File("peer/VIDEO_TS"), film.source, false)));
    std::printf("  as displayed (both against BT.601 by the scaler): ours %.3f dB, the peer's %.3f dB\n",
                MeanPsnr(ourOldMse), MeanPsnr(bench.FrameMse(bench.File("peer/VIDEO_TS"), film.source, true)));

    std::vector<double> psnr;
    for (double m : ourMse) psnr.push_back(PsnrOfMse(m));
    const std::string types = bench.PictureTypes(bench.File("ours.m2v"));
    const std::vector<int> seams = SegmentSeams(types);
    double worstSeam = 0, worstElsewhere = 0;
    int worstSeamFrame = -1, worstElsewhereFrame = -1;
    std::vector<bool> nearSeam(psnr.size());
    for (const int s : seams)
      for (int f = s - kOwnFrames; f <= s + kOwnFrames; ++f)
        if (f >= 0 && f < static_cast<int>(psnr.size())) nearSeam[static_cast<std::size_t>(f)] = true;
    for (int f = 0; f < static_cast<int>(psnr.size()); ++f) {
      const double dip = DipBelowNeighbours(psnr, f);
      double& worst = nearSeam[static_cast<std::size_t>(f)] ? worstSeam : worstElsewhere;
      int& at = nearSeam[static_cast<std::size_t>(f)] ? worstSeamFrame : worstElsewhereFrame;
      if (at < 0 || dip > worst) {
        worst = dip;
        at = f;
      }
    }
    // The pictures that open a segment beside those that open any other
    // GOP: how far each lies below its neighbours on average, and how many
    // by more than kSeamDip.
    double seamDips = 0, gopDips = 0;
    int seamOver = 0, gopOver = 0, gops = 0;
    for (int f = 0; f < static_cast<int>(std::min(types.size(), psnr.size())); ++f) {
      if (types[static_cast<std::size_t>(f)] != 'I' || f == 0) continue;
      const double dip = DipBelowNeighbours(psnr, f);
      if (std::binary_search(seams.begin(), seams.end(), f)) {
        seamDips += dip;
        seamOver += dip > kSeamDip;
      } else {
        gopDips += dip;
        gopOver += dip > kSeamDip;
        ++gops;
      }
    }
    if (seams.empty()) {
      std::printf("  seams: none (the film was encoded in one piece)\n");
    } else {
      std::printf(
          "  the first picture of a segment: %.2f dB below its neighbours on average, %d of %zu by more than %.1f dB;"
          " of another GOP: %.2f dB, %d of %d\n",
          seamDips / static_cast<double>(seams.size()), seamOver, seams.size(), kSeamDip, gops ? gopDips / gops : 0.0,
          gopOver, gops);
      std::printf(
          "  seams: %zu; the worst frame within %d of one: frame %d at %.2f dB, %.2f dB below its neighbours"
          " (elsewhere the worst: frame %d, %.2f dB below)\n",
          seams.size(), kOwnFrames, worstSeamFrame, psnr[static_cast<std::size_t>(worstSeamFrame)], worstSeam,
          worstElsewhereFrame, worstElsewhere);
    }
    if (film.rate == 23976) {
      int sourceFrames = 0, ourFrames = 0, peerFrames = 0;
      const int sourceRepeats = bench.RepeatedFrames(film.source, Bench::Reference(true), sourceFrames);
      const int ourRepeats = bench.RepeatedFrames(ConcatOf(TitleVobs(ours)), "", ourFrames);
      const int peerRepeats = bench.RepeatedFrames(ConcatOf(TitleVobs(bench.File("peer/VIDEO_TS"))), "", peerFrames);
      std::printf(
          "  decoded frames equal to the one before (luma MSE < %.1f): source %d of %d, ours %d of %d,"
          " the peer's %d of %d\n",
          kDuplicateMse, sourceRepeats, sourceFrames, ourRepeats, ourFrames, peerRepeats, peerFrames);
    }
    std::fflush(stdout);
  }
  std::printf(
      "\ngoals: ours no worse than the peer's by more than 0.3 dB at the same video bytes; at the seams no frame\n"
      "more than 1.5 dB below its neighbours; the 23.976 film without a repeated frame\n");
  return 0;
}

// Two builds' film helpers side by side on each H.264 film: this one's (or
// --brambling's) at the default rate, then the other one's (--chains EXE,
// its helper beside it) with --video-rate corrected until its video bytes
// are within kByteTolerance of the first's; the luma PSNR of each against
// the neutral reference and against the scaler's own change into BT.601.
int Chains(Bench& bench, const std::vector<Film>& films, const std::string& otherExe, const cpu_set_t& all) {
  const int cpus = CPU_COUNT(&all);
  const auto helperOf = [](const std::string& exe) { return (fs::path(exe).parent_path() / "brambling-film").string(); };
  const auto encode = [&](const std::string& exe, const Film& film, const std::string& out, int64_t rate) {
    fs::remove_all(bench.File(out));
    const TimedResult run =
        bench.Shell(ShellQuote(helperOf(exe)) + " encode " + ShellQuote(film.source) + " --out " +
                    ShellQuote(bench.File(out)) + " --aspect 16:9 --jobs " + std::to_string(cpus) +
                    (rate ? " --video-rate " + std::to_string(rate) : "") + " 2>/dev/null");
    return run.status == 0 ? std::optional<uintmax_t>(fs::file_size(bench.File(out + "/video.m2v"))) : std::nullopt;
  };
  std::printf("\ntwo builds' film helpers at the same video bytes, on processors %s (not timed)\n", Cpus(all).c_str());
  for (const Film& film : films) {
    if (film.remux || bench.Skips(film.name)) continue;
    std::printf("%s:\n", film.name.c_str());
    const std::optional<uintmax_t> bytes = encode(bench.exe, film, "chain_this", 0);
    if (!bytes) return bench.Fail("this build's film helper");
    int64_t rate = static_cast<int64_t>(*bytes * 8.0 / bench.seconds);
    uintmax_t otherBytes = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::optional<uintmax_t> got = encode(otherExe, film, "chain_other", rate);
      if (!got) return bench.Fail("the other build's film helper");
      otherBytes = *got;
      if (std::abs(static_cast<double>(otherBytes) / *bytes - 1) <= kByteTolerance) break;
      rate = static_cast<int64_t>(rate * static_cast<double>(*bytes) / otherBytes);
    }
    for (const auto& [name, out, videoBytes] :
         {std::tuple{"this build", "chain_this", *bytes}, std::tuple{"the other", "chain_other", otherBytes}}) {
      int sourceFrames = 0;
      const std::string m2v = bench.File(std::string(out) + "/video.m2v");
      const std::vector<double> neutral = bench.NeutralFrameMse(m2v, film.source, sourceFrames);
      std::printf(
          "  %-10s %ju video bytes: luma PSNR %.3f dB against the neutral reference (%zu of %d frames), %.3f dB"
          " against the scaler's change into BT.601\n",
          name, videoBytes, MeanPsnr(neutral), neutral.size(), sourceFrames,
          MeanPsnr(bench.FrameMse(m2v, film.source, true)));
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace brambling

int main(int argc, char** argv) {
  using namespace brambling;
  Bench bench;
  int repetitions = 3;
  int oneCoreRepetitions = 0;
  bool timing = true, quality = true;
  std::string keep;
  std::string chains;
  std::vector<std::string> coreLists;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      bench.seconds = std::max(5, std::atoi(argv[++i]));
    } else if (a == "--repetitions" && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--one-core-repetitions" && i + 1 < argc) {
      oneCoreRepetitions = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--cores" && i + 1 < argc) {
      coreLists.push_back(argv[++i]);
    } else if (a == "--no-timing") {
      timing = false;
    } else if (a == "--no-quality") {
      quality = false;
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--film" && i + 1 < argc) {
      bench.only = argv[++i];
    } else if (a == "--brambling" && i + 1 < argc) {
      bench.exe = argv[++i];
    } else if (a == "--chains" && i + 1 < argc) {
      chains = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: bench_film_peer [--seconds S] [--repetitions N] [--one-core-repetitions N] [--cores LIST]..."
                   " [--no-timing] [--no-quality] [--keep DIR] [--film NAME] [--brambling EXE] [--chains EXE]\n");
      return 2;
    }
  }
  if (oneCoreRepetitions == 0) oneCoreRepetitions = repetitions;
  if (coreLists.empty()) coreLists = {"0-7", "0-1", "0"};
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) CPU_ZERO(&all);
  std::vector<cpu_set_t> sets;
  if (!test::CpuSetsOf(coreLists, "bench_film_peer", sets)) return 2;

  test::TempFolder folder;
  bench.dir = keep.empty() ? folder.path() : keep;
  fs::create_directories(bench.dir);
  bench.log = bench.File("log.txt");
  if (!bench.MakeSources()) return bench.Fail("making the films");
  const std::vector<Film> films = {{"h264 720p 29.97", bench.Source("h264_2997") + ".mp4", 2997, false},
                                   {"h264 720p 23.976", bench.Source("h264_23976") + ".mp4", 23976, false},
                                   {"dvd mpeg-2 remux", bench.Source("dvd") + ".mpg", 2997, true}};
  std::printf("films of %d s, chapters every %d s; our build %s --jobs\n", bench.seconds, kChapterSeconds,
              bench.ourJobs ? "takes" : "does not take");
  if (timing && Timing(bench, films, sets, repetitions, oneCoreRepetitions, all) != 0) return 1;
  if (quality && Quality(bench, films, all) != 0) return 1;
  if (!chains.empty() && Chains(bench, films, chains, all) != 0) return 1;
  return 0;
}

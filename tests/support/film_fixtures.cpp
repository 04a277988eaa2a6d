/*
 * Makes test films on demand and reads facts back out of video files, leaving encoding, decoding
 * and probing to the ffmpeg and ffprobe command lines. A film's table row supplies the arguments
 * for one ffmpeg run, and the result stays on disk, so later calls and other processes reuse it.
 * The GOP readers scan the bytes of a raw MPEG-2 elementary stream for start codes and decode no
 * pictures. A film that can't be made raises an exception, while a failed probe or picture decode
 * shows in the returned value.
 */
#include "support/film_fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>

#include "support/outside_program.h"
#include "support/test_files.h"

namespace brambling::test {

namespace {

struct FixtureFilm {
  // Also the end of the cached file's name, so its extension decides which container ffmpeg
  // writes.
  const char* name;
  // Goes into a shell command unquoted: the quotes and backslashes in a row are there for the
  // shell and for ffmpeg's filter parser.
  const char* arguments;  // ffmpeg's, before the output file
};

// A row costs nothing until a test asks for its name. Order matters within the arguments: an
// option applies to the input or output that follows it, so -itsoffset 0.5 delays only the sine
// input after it and leaves the picture at zero.
constexpr FixtureFilm kFilms[] = {
    {"h264_two_audio.mp4",
     "-f lavfi -i testsrc2=size=1280x720:rate=30000/1001:duration=3 "
     "-f lavfi -i sine=frequency=440:duration=3:sample_rate=44100 "
     "-f lavfi -i sine=frequency=660:duration=3:sample_rate=48000 -map 0 -map 1 -map 2 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2 "
     "-metadata:s:a:0 language=eng -metadata:s:a:1 language=jpn"},
    {"dvd.mpg",
     "-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=2 -f lavfi -i sine=duration=2 "
     "-target ntsc-dvd -aspect 16:9 -ac 2"},
    {"pal25.mp4",
     "-f lavfi -i testsrc2=size=1024x576:rate=25:duration=2 -f lavfi -i sine=duration=2 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
    {"film23976.mkv",
     "-f lavfi -i testsrc2=size=640x480:rate=24000/1001:duration=2 -f lavfi -i sine=duration=2:sample_rate=48000 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -ac 6 -c:a ac3 -b:a 384k"},
    {"rate5994.mp4",
     "-f lavfi -i testsrc2=size=640x360:rate=60000/1001:duration=2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    // Every fifth picture of a 30 Hz film left out: pictures 33 and 67 ms apart.
    {"variable.mkv",
     "-f lavfi -i testsrc2=size=320x240:rate=30:duration=3 -vf \"select=not(eq(mod(n\\,5)\\,2))\" "
     "-fps_mode vfr -c:v libx264 -preset ultrafast"},
    {"hd1080i.ts",
     "-f lavfi -i testsrc2=size=1920x1080:rate=60000/1001:duration=2 -f lavfi -i sine=duration=2 "
     "-vf interlace=scan=tff -flags +ildct+ilme -c:v mpeg2video -b:v 8M -c:a mp2"},
    {"ntsc480i.mpg",
     "-f lavfi -i testsrc2=size=720x480:rate=60000/1001:duration=1 -vf interlace=scan=bff "
     "-flags +ildct+ilme -top 0 -aspect 4:3 -c:v mpeg2video -b:v 6M"},
    // Several segments of the encoder (segment_encoder.h) long.
    {"segments_720p.mp4",
     "-f lavfi -i testsrc2=size=1280x720:rate=30000/1001:duration=7 -f lavfi -i sine=frequency=440:duration=7 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2"},
    {"segments_film.mkv",
     "-f lavfi -i testsrc2=size=640x480:rate=24000/1001:duration=6 -f lavfi -i sine=duration=6 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2"},
    // Noise: as hard to code as pictures come.
    {"segments_noise.mkv",
     "-f lavfi -i \"nullsrc=size=720x480:rate=30000/1001:duration=1.5,geq=lum='random(1)*255':cb=128:cr=128\" "
     "-c:v libx264 -preset ultrafast -qp 10 -pix_fmt yuv420p"},
    {"standard43.mp4", "-f lavfi -i testsrc2=size=640x480:rate=30000/1001:duration=2 -c:v libx264 -preset ultrafast"},
    {"white43.mp4", "-f lavfi -i color=white:size=640x480:rate=30000/1001:duration=1 -c:v libx264 -preset ultrafast"},
    {"white235.mp4", "-f lavfi -i color=white:size=1280x544:rate=30000/1001:duration=1 -c:v libx264 -preset ultrafast"},
    // BT.709 samples as they stand (lossless): 75 % red on the left; on the
    // right a colour no R'G'B' within its cube has (R' and B' above 1).
    {"bt709_red_and_beyond.mp4",
     "-f lavfi -i \"nullsrc=size=1280x720:rate=30000/1001:duration=1,format=yuv420p,"
     "geq=lum='if(lt(X,640),51,180)':cb='if(lt(X,320),109,200)':cr='if(lt(X,320),212,200)'\" "
     "-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv "
     "-c:v libx264 -preset ultrafast -qp 0"},
    {"full_range.mkv",
     "-f lavfi -i color=white:size=640x480:rate=30000/1001:duration=1 "
     "-vf drawbox=x=320:y=0:w=320:h=480:color=black:t=fill,format=yuvj420p -c:v mjpeg -q:v 2"},
    {"late_audio.mp4",
     "-f lavfi -i testsrc2=size=320x240:rate=30000/1001:duration=2 -itsoffset 0.5 -f lavfi -i sine=duration=1.5 "
     "-c:v libx264 -preset ultrafast -c:a aac"},
    {"long_audio.mp4",
     "-f lavfi -i testsrc2=size=320x240:rate=30000/1001:duration=1 -f lavfi -i sine=duration=3 "
     "-c:v libx264 -preset ultrafast -c:a aac"},
    {"late_ac3.mkv",
     "-f lavfi -i testsrc2=size=320x240:rate=30000/1001:duration=2 -itsoffset 0.5 "
     "-f lavfi -i sine=duration=1.5:sample_rate=48000 -c:v libx264 -preset ultrafast -c:a ac3 -b:a 192k"},
    {"seven_one.mkv",
     "-f lavfi -i testsrc2=size=320x240:rate=30000/1001:duration=1 -f lavfi -i sine=duration=1:sample_rate=48000 "
     "-c:v libx264 -preset ultrafast -af 'pan=7.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0|c6=c0|c7=c0' -c:a flac"},
    // For bench/bench_film_encode: a minute of high definition with stereo sound.
    {"bench_1080p_60s.mp4",
     "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=60 -f lavfi -i sine=duration=60 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2"},
    {"long_small.mp4", "-f lavfi -i testsrc2=size=160x120:rate=30000/1001:duration=60 -c:v libx264 -preset ultrafast"},
};

// Creating the folder on each call is harmless, as create_directories accepts one that exists.
std::string FixtureFolder() {
  const std::string folder = std::string(BRAMBLING_BINARY_DIR) + "/tests/film_fixtures";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

// Returns at once when the film is on disk, else runs ffmpeg and waits for it. An unknown name, a
// failed command or a failed rename throws, so a returned path names a finished film.
std::string MadeFilm(const std::string& name) {
  for (const FixtureFilm& film : kFilms) {
    if (name != film.name) continue;
    // The name carries the command line's hash: a changed fixture is made anew.
    char key[20];
    // 16 hex digits and the terminator take 17 of the 20 characters. The hash need not agree
    // between standard libraries: a different value only means the film is made again under
    // another name.
    std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(film.arguments));
    const std::string path = FixtureFolder() + "/" + key + "_" + film.name;
    std::error_code error;
    // With the error_code overload a failed check counts as absent and leads to making the film,
    // instead of throwing here.
    if (std::filesystem::exists(path, error)) return path;
    // Made under a name of this process, then renamed: a parallel test sees
    // the whole film or none.
    const std::string extension = std::filesystem::path(path).extension().string();
    // The extension is repeated at the end because ffmpeg picks the container from it, as in
    // "..._dvd.mpg.part123.mpg".
    const std::string scratch = path + ".part" + std::to_string(getpid()) + extension;
    // -y overwrites a partial file left by an earlier process with the same number, and -nostdin
    // keeps ffmpeg from reading the test's input.
    const CommandResult made =
        RunCommand("ffmpeg -nostdin -v error -y " + std::string(film.arguments) + " " + ShellQuote(scratch));
    if (made.exitCode != 0) throw std::runtime_error("ffmpeg could not make " + name + ": " + made.err);
    // Both names are in the same folder, so the rename is atomic and replaces an existing film:
    // two processes that made the same one at once both succeed.
    std::filesystem::rename(scratch, path);
    return path;
  }
  throw std::runtime_error("no fixture film " + name);
}

// Doesn't throw on bad results: a failed ffprobe gives a null value, and output that isn't JSON
// gives a discarded one, since parse is called with exceptions off.
nlohmann::json ProbeWithFfprobe(const std::string& path, bool countFrames) {
  const CommandResult probed = RunCommand("ffprobe -v error -of json -show_streams -show_format " +
                                          std::string(countFrames ? "-count_frames " : "") + ShellQuote(path));
  if (probed.exitCode != 0) return nlohmann::json();
  return nlohmann::json::parse(probed.out, nullptr, false);
}

std::vector<std::string> GopTimeCodes(const std::vector<uint8_t>& stream) {
  std::vector<std::string> codes;
  // Written as a sum because size() - 8 would wrap around for a shorter stream. It also keeps the
  // four bytes after the start code in range.
  for (size_t i = 0; i + 8 < stream.size(); ++i) {
    if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1 || stream[i + 3] != 0xB8) continue;
    const uint8_t* body = &stream[i + 4];
    const uint32_t word = uint32_t{body[0]} << 24 | uint32_t{body[1]} << 16 | uint32_t{body[2]} << 8 | body[3];
    // The upper 25 bits are the drop-frame flag, hours (5 bits), minutes (6), a marker bit,
    // seconds (6) and pictures (6). For 00:00:01:05 the code is 4096 + 64 + 5 = 4165: 4165 >> 6 is
    // 65, whose low six bits give 1, and 4165 & 63 gives 5. The drop-frame flag is not reported.
    const uint32_t code = word >> 7;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u%s", code >> 19 & 31, code >> 13 & 63, code >> 6 & 63,
                  code & 63, (word >> 6 & 1) ? "c" : "");
    codes.push_back(text);
  }
  return codes;
}

// One pass over the file: a GOP header opens an entry, and the picture headers after it count
// towards that entry until the next GOP header.
std::vector<GopFacts> ReadGops(const std::string& esPath) {
  const std::string bytes = ReadText(esPath);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  std::vector<GopFacts> gops;
  // Counts the pictures of the whole stream, so its value at a GOP header is the coding-order
  // index of that GOP's first picture.
  int64_t pictures = 0;
  // No start code equals -1, so a stream that begins with a GOP header reports no sequence header
  // before it.
  int lastCode = -1;
  for (size_t i = 0; i + 8 < size; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    const uint8_t code = data[i + 3];
    if (code == 0xB8) {
      GopFacts gop;
      gop.firstPicture = pictures;
      // The last start code before the GOP header other than extensions
      // and user data.
      gop.sequenceHeaderBefore = lastCode == 0xB3;
      // time_code (25 bits), closed_gop, broken_link.
      const uint32_t bits =
          (uint32_t{data[i + 4]} << 24) | (uint32_t{data[i + 5]} << 16) | (uint32_t{data[i + 6]} << 8) | data[i + 7];
      // The time code fills bits 31 to 7, which leaves closed_gop in bit 6 and broken_link in bit
      // 5.
      gop.closed = (bits >> 6) & 1;
      gop.brokenLink = (bits >> 5) & 1;
      gops.push_back(gop);
    } else if (code == 0x00) {
      // Pictures ahead of the first GOP header have no entry and go only into the running total.
      if (!gops.empty()) {
        if (gops.back().pictures == 0) gops.back().firstPictureType = (data[i + 5] >> 3) & 7;
        ++gops.back().pictures;
      }
      ++pictures;
    }
    // A sequence extension may stand between the sequence header and the GOP header, and recording
    // it would hide the header. Slice codes are recorded, so a sequence header from an earlier GOP
    // doesn't count for the next.
    if (code != 0xB5 && code != 0xB2) lastCode = code;
    // Together with the loop's ++i this steps over all four bytes of the start code, so the zero
    // of a picture code can't begin another match.
    i += 3;
  }
  return gops;
}

// width and height are the size the caller expects, not a scaling request: a picture of another
// size gives an empty result.
std::vector<uint8_t> FirstPicture(const std::string& videoPath, int width, int height) {
  const CommandResult decoded = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(videoPath) +
                                           " -frames:v 1 -f rawvideo -pix_fmt yuv420p -");
  // 4:2:0 holds a full Y plane and two quarter-size chroma planes, so 720x480 takes 345600 * 3 / 2
  // = 518400 bytes. Missing output after a failed decode is caught here too.
  if (decoded.out.size() != static_cast<size_t>(width) * height * 3 / 2) return {};
  return std::vector<uint8_t>(decoded.out.begin(), decoded.out.end());
}

std::vector<uint8_t> FirstLuma(const std::string& videoPath, int width, int height) {
  // The Y plane as coded (a conversion to gray would expand studio range).
  std::vector<uint8_t> luma = FirstPicture(videoPath, width, height);
  // Y comes first, so cutting the buffer to width * height leaves just that plane. An empty result
  // must stay empty, as resize would otherwise fill it with zeros that look like a black picture.
  luma.resize(luma.empty() ? 0 : static_cast<size_t>(width) * height);
  return luma;
}

}  // namespace brambling::test

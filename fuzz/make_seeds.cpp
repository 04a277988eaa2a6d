// Writes the seed inputs of every fuzz target into DIR/<target>/:
//   make_seeds DIR
// Project patches, preferences files, BMPs of every depth and header form,
// command codes, font lists and drive maps. (JPEG seeds are made from the
// BMPs by scripts/fuzz.sh.)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "model/example_project.h"
#include "model/preferences.h"
#include "model/project.h"
#include "project_text/project_json.h"

using namespace brambling;

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void WriteText(const fs::path& file, const std::string& text) { Write(file, {text.begin(), text.end()}); }

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A w x h BMP of the given depth; headerSize 40 or longer; negative height
// for top-down rows.
std::vector<uint8_t> Bmp(int bits, int width, int height, uint32_t headerSize, bool topDown) {
  const int colours = bits <= 8 ? 1 << bits : 0;
  const uint32_t stride = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
  const uint32_t offBits = 14 + headerSize + 4u * colours;
  std::vector<uint8_t> b{'B', 'M'};
  Put32(b, offBits + stride * height);
  Put32(b, 0);
  Put32(b, offBits);
  Put32(b, headerSize);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(topDown ? -height : height));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  Put32(b, 0);
  Put32(b, stride * height);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, static_cast<uint32_t>(colours));
  Put32(b, 0);
  b.resize(14 + headerSize, 0);
  for (int i = 0; i < colours; ++i) Put32(b, static_cast<uint32_t>(i * 0x010203) & 0xFFFFFF);
  for (int y = 0; y < height; ++y)
    for (uint32_t x = 0; x < stride; ++x) b.push_back(static_cast<uint8_t>((x * 7 + y * 13) & 0xFF));
  return b;
}

// [region][offset:3][length][bytes]
std::vector<uint8_t> Patch(int region, uint32_t offset, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> b{static_cast<uint8_t>(region)};
  b.push_back(offset & 0xFF);
  b.push_back((offset >> 8) & 0xFF);
  b.push_back((offset >> 16) & 0xFF);
  b.push_back(static_cast<uint8_t>(bytes.size()));
  b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  for (const char* target : {"fuzz_project", "fuzz_preferences", "fuzz_bmp", "fuzz_jpeg", "fuzz_command_text",
                             "fuzz_font_list", "fuzz_drives", "fuzz_project_json", "fuzz_flow_in",
                             "fuzz_elementary_streams", "fuzz_film_probe", "fuzz_program_stream"})
    fs::create_directories(dir / target);

  // The finished disc's readers: each of the four entries (video, AC-3,
  // title multiplexer, menu re-timer) with the start of what it reads.
  const std::vector<uint8_t> sequenceHeader = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0, 0x24, 0xFF, 0xFF, 0xE0, 0x18,
                                               0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x40, 0x00, 0x00, 0x01, 0x00};
  const std::vector<uint8_t> ac3Frame = {0x0B, 0x77, 0x00, 0x00, 0x14, 0x40, 0x43, 0xFF};
  for (uint8_t which = 0; which < 4; ++which) {
    std::vector<uint8_t> seed{which};
    const std::vector<uint8_t>& body = which == 1 ? ac3Frame : sequenceHeader;
    seed.insert(seed.end(), body.begin(), body.end());
    Write(dir / "fuzz_elementary_streams" / ("entry" + std::to_string(which)), seed);
  }
  // Films: nothing, a program stream's pack start, bytes of no container.
  Write(dir / "fuzz_film_probe/empty", {});
  Write(dir / "fuzz_film_probe/pack",
        {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
  Write(dir / "fuzz_film_probe/text", {'n', 'o', ' ', 'f', 'i', 'l', 'm'});
  // Program streams: nothing, a pack header alone, a pack and a video
  // packet's start (the DVD films are kept in corpus/fuzz_program_stream).
  Write(dir / "fuzz_program_stream/empty", {0});
  Write(dir / "fuzz_program_stream/pack",
        {0x00, 0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
  Write(dir / "fuzz_program_stream/video",
        {0x00, 0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8, 0x00,
         0x00, 0x01, 0xE0, 0x00, 0x0B, 0x81, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01});

  // Project: no patch (the valid base), one patch per region, a short file.
  Write(dir / "fuzz_project/base", {});
  for (int region = 0; region < 8; ++region)
    Write(dir / "fuzz_project" / ("region" + std::to_string(region)),
          Patch(region, 0x10 * region, {0x10, 0x00, 0x00, 0x00, 0xFF, 0x7F}));
  // An input whose hash picks a build (see fuzz_project.cpp).
  for (uint32_t extra = 0;; ++extra) {
    std::vector<uint8_t> seed{0x00, static_cast<uint8_t>(extra), static_cast<uint8_t>(extra >> 8)};
    uint32_t hash = 2166136261u;
    for (uint8_t b : seed) hash = (hash ^ b) * 16777619u;
    if (hash % 64 == 0) {
      Write(dir / "fuzz_project/build", seed);
      break;
    }
  }
  Write(dir / "fuzz_project/short", {0x01, 0xA5});

  // Preferences: as written from the start-up defaults, and cut short.
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\");
  const fs::path prefs = dir / "fuzz_preferences/defaults";
  if (!WritePreferences(*project, prefs.string())) return 1;
  std::vector<uint8_t> bytes(fs::file_size(prefs));
  std::ifstream(prefs, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  bytes.resize(bytes.size() / 2);
  Write(dir / "fuzz_preferences/half", bytes);

  // BMP: four size bytes, then the file.
  int n = 0;
  for (int bits : {1, 4, 8, 24})
    for (uint32_t header : {40u, 108u, 124u})
      for (bool topDown : {false, true}) {
        std::vector<uint8_t> seed{40, 30, 1, 0x12};
        const auto bmp = Bmp(bits, 17 + bits, 9, header, topDown);
        seed.insert(seed.end(), bmp.begin(), bmp.end());
        Write(dir / "fuzz_bmp" / ("bmp" + std::to_string(n++)), seed);
        if (bits == 24 && header == 40) Write(dir / ("plain" + std::string(topDown ? "_topdown" : "") + ".bmp"), bmp);
      }

  // Command codes as typed in the code box.
  const char* codes[] = {"30 02 00 00 00 01 00 00", "30 06 00 01 01 83 00 00", "20 04 00 00 00 00 00 01",
                         "51 00 00 00 00 00 00 00", "30 03 00 00 00 00 00 00", "?? ?? ?? ?? ?? ?? ?? ??",
                         "3002000000010000"};
  n = 0;
  for (const char* code : codes) WriteText(dir / "fuzz_command_text" / ("code" + std::to_string(n++)), code);

  // The example as JSON, whole and without its extra bytes.
  {
    auto example = NewZeroedProject();
    ApplyStartupDefaults(*example, "C:\\");
    if (MakeExampleProject(*example) != 0) return 1;
    const HostContext& host = fuzz::ScratchHost();
    const ProjectJsonPlace place{host.drives, fuzz::ScratchFolder()};
    WriteText(dir / "fuzz_project_json/example.json", ExportProjectJson(*example, place));
    ProjectExportOptions fieldsOnly;
    fieldsOnly.fieldsOnly = true;
    WriteText(dir / "fuzz_project_json/fields.json", ExportProjectJson(*example, place, fieldsOnly));
    WriteText(dir / "fuzz_project_json/empty.json", "{\"version\": 1}");
  }
  // Flow-in: the first byte picks page, form and direction.
  WriteText(dir / "fuzz_flow_in/labels", std::string("\x00") + "一行目\n二行目\r\n\x82\xa0\x82\n");
  WriteText(dir / "fuzz_flow_in/one_label", std::string("\x13") + "a\nb\nc\n");
  WriteText(dir / "fuzz_flow_in/buttons", std::string("\x28") + std::string(600, 'x') + "\n" + "\x95\x5c\n");
  WriteText(dir / "fuzz_font_list/list", "Noto Sans CJK JP\r\nDejaVu Sans\n\x82\xa0\x82\xa2\n");
  WriteText(dir / "fuzz_drives/map", "D: /media/dvd\nE: /tmp\n\nD:\\VIDEO_TS\\VTS_01_0.IFO\nC:\\..\\..\\x\n");
  return 0;
}

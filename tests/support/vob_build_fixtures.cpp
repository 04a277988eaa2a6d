#include "support/vob_build_fixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/big_endian.h"
#include "base/sjis.h"
#include "base/text_fields.h"
#include "model/page_store.h"
#include "support/pictures_fixtures.h"
#include "support/test_files.h"

namespace brambling::test {

VobBuildSetup::VobBuildSetup() : project(NewZeroedProject()) {
  const std::string home = folder.path() + "/";
  host = HostContext{DriveMap::Load(home, home), ProgramDirectory{home, folder.DosPath() + "\\"}};
  std::filesystem::create_directory(folder.File("out"));
  ApplyStartupDefaults(*project, host.programDirectory.dos.c_str());
  ClearPageStore(*project);
  SetFieldText(project->workOutputFolder, folder.DosPath() + "\\out\\");
}

int VobBuildSetup::AddPage(int domain, int vtsIndex, int kind) {
  const int p = project->pageCount;
  InsertPage(*project, p, domain, vtsIndex, kind);
  return p;
}

std::string VobBuildSetup::WritePicture(const std::string& name, int width, int height,
                                        const std::function<uint32_t(int x, int y)>& colour) {
  const std::string path = folder.File(name);
  WriteFile(path, MakeBmp(MakeRgbPicture(width, height, colour), BmpLayout{}));
  return ZDrive(path);
}

std::string VobBuildSetup::WriteSolidPicture(const std::string& name, uint32_t rgb) {
  return WritePicture(name, 64, 48, [rgb](int, int) { return rgb; });
}

int VobBuildSetup::AddDetailedPicturePage() {
  constexpr uint32_t kPictureSource = 0x80000000u;
  const int page = AddPage(TitleMenu, 0);
  const std::string picture = WritePicture("background.bmp", 360, 240, [](int x, int y) {
    return static_cast<uint32_t>((x * 7 ^ y * 3) & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | (x & 0xFF);
  });
  project->pages[page].background = static_cast<int32_t>(kPictureSource | 0x000080);
  SetFieldText(project->pages[page].backgroundPath, picture);
  return page;
}

std::string VobBuildSetup::WriteList(const std::vector<std::string>& lines) const {
  const std::string path = host.SideFile("TMP_FILE.lst");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  return path;
}

bool PackContents::Has(int stream) const { return std::find(streams.begin(), streams.end(), stream) != streams.end(); }

std::vector<PackContents> ReadPacks(const std::string& hostPath, std::string* problem) {
  const std::vector<uint8_t> bytes = ReadFile(hostPath);
  std::vector<PackContents> packs;
  auto fail = [&](std::size_t pack, const std::string& what) {
    if (problem->empty()) *problem = "pack " + std::to_string(pack) + ": " + what;
  };
  if (bytes.size() % 2048 != 0) fail(bytes.size() / 2048, "file of " + std::to_string(bytes.size()) + " bytes");
  for (std::size_t k = 0; k + 2048 <= bytes.size(); k += 2048) {
    const uint8_t* p = bytes.data() + k;
    PackContents pack;
    if (GetBe32(p) != 0x000001BA || (p[4] & 0xC0) != 0x40) {
      fail(k / 2048, "no MPEG-2 pack header");
      packs.push_back(pack);
      continue;
    }
    std::size_t at = 14 + (p[13] & 7);
    while (at + 6 <= 2048 && (GetBe32(p + at) >> 8) == 1) {
      const int id = p[at + 3];
      const std::size_t length = GetBe16(p + at + 4);
      int stream = id;
      if (id == 0xBD && at + 9 < 2048) {
        const std::size_t substream = at + 9 + p[at + 8];
        if (substream < 2048) stream = 0xBD00 | p[substream];
      }
      pack.streams.push_back(stream);
      at += 6 + length;
    }
    if (at != 2048) fail(k / 2048, "packets end at byte " + std::to_string(at));
    packs.push_back(pack);
  }
  return packs;
}

}  // namespace brambling::test

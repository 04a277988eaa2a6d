/*
 * Lays out a disc by sector arithmetic alone and has the information-file writers describe it,
 * without encoding video. LayOutMenus and LayOutTitle turn the page list and the DiscShape into
 * sector tables. BuildDisc feeds both to the writers, after writing padding VOBs of matching size
 * if the shape asks for them. The title sets go first, since the video manager's information is
 * made from their records.
 */
#include "support/ifo_disc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/big_endian.h"
#include "nav/button_command.h"
#include "platform/host_paths.h"

namespace brambling::test {

DosToHost DriveCAt(const std::string& hostRoot) {
  // The drive map is moved into the closure, so the returned function stays usable after this
  // call.
  return [drives = DriveMap::Load(hostRoot, hostRoot)](std::string_view dos) { return drives.ToHost(dos); };
}

std::unique_ptr<Project> NewDiscProject() {
  std::unique_ptr<Project> project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\BRAMBLING\\");
  std::strcpy(project->workOutputFolder, "C:\\DISC\\");
  std::strcpy(project->outputFolder, "C:\\DISC");
  return project;
}

MenuPage& AppendPage(Project& project, int domain, int vtsIndex, int kind) {
  int index = project.pageCount++;
  MenuPage& page = project.pages[index];
  std::memset(&page, 0, sizeof page);
  page.background = 0x80;
  page.domain = domain;
  page.kind = kind;
  page.vtsIndex = vtsIndex;
  page.labelCount = 1;
  page.menuButtonCount = 1;
  page.menuButtons.selectColour = 0xC0C0E0;
  page.menuButtons.activateColour = 0xF0F0F0;
  page.menuButtons.forcedSelect = kForcedFirstMenuButton;
  page.linkButtonCount = 2;
  page.linkButtons.selectColour = 0xC0C0E0;
  page.linkButtons.activateColour = 0xF0F0F0;
  // A typed code: the information files take the bytes as they stand.
  SlotCommand& first = project.slotCommand[MenuButtonSlot(project, index, 0)];
  // The page number, counted from 1, is put into the command so that each page's button has
  // different bytes to look for.
  const uint8_t jump[8] = {0x30, 0x02, 0x00, 0x00, 0x00, static_cast<uint8_t>(index + 1), 0x00, 0x00};
  std::memcpy(first.command, jump, 8);
  first.category = HexCommand;
  // The link buttons step through the menu's pages, as on a new page.
  for (int j = 0; j < 2; ++j) {
    SlotCommand& link = project.slotCommand[LinkButtonSlot(project, index, j)];
    link.category = PageOrPgc;
    link.parameter1 = static_cast<uint8_t>(j == 0 ? PreviousPage : NextPage);
  }
  return page;
}

MenuLayout LayOutMenus(const Project& project, const DiscShape& shape) {
  MenuLayout layout;
  uint32_t s = 0;
  int currentVts = -1;
  for (int p = 0; p < project.pageCount; ++p) {
    const MenuPage& page = project.pages[p];
    int domain = page.domain == TitleMenu ? 0 : page.vtsIndex + 1;
    // Sectors count from 0 again in each domain. This relies on store order: the title menu starts
    // at page 0 and the pages of one title set are adjacent. Pages for the title menu, set 0, set
    // 0, set 1 give domains 0, 1, 1, 2 with first pages 0, 1 and 3.
    if ((page.domain == TitleMenu && p == 0) || (page.domain != TitleMenu && page.vtsIndex != currentVts)) {
      s = 0;
      layout.highestDomain = domain;
      layout.domains[domain].firstPage = p;
      if (page.domain != TitleMenu) currentVts = page.vtsIndex;
    }
    bool firstPlay = page.domain == TitleMenu && (static_cast<uint32_t>(page.firstPlay) & 0x80000000u);
    // A first-play page has two VOBUs per step of its low byte plus one: a low byte of 4 gives 2 *
    // 5 = 10. Other pages are a single still VOBU.
    int gops = firstPlay ? 2 * ((page.firstPlay & 0xFF) + 1) : 1;
    for (int g = 0; g < gops; ++g) {
      // Overwritten on each pass, so the last VOBU's start remains: ten VOBUs of 5 sectors from 0
      // leave 45 here and 50 as the end.
      layout.pages[p].lastVobuSector = s;
      s += firstPlay ? shape.firstPlayVobuSectors : shape.stillPageSectors;
    }
    layout.pages[p].endSector = s;
    // s already runs from the domain's start, so the total is assigned, not added up.
    layout.domains[domain].totalSectors = s;
    layout.domains[domain].pageCount += 1;
  }
  return layout;
}

TitleLayout LayOutTitle(const DiscShape& shape) {
  TitleLayout title;
  uint32_t s = 0;
  int timeMapCounter = 0;
  for (std::size_t c = 0; c < shape.cellVobus.size(); ++c) {
    TitleLayout::Cell cell;
    cell.firstSector = s;
    cell.cellFlag = s == 0 ? 2 : 0;
    cell.programStart = 1;
    for (int m = 0; m < shape.cellVobus[c]; ++m) {
      // One entry for sector 0, then one every six VOBUs, with the count carried across cells.
      // Thirteen VOBUs of 10 sectors give entries for sectors 0, 60 and 120, the latter two with
      // the top bit set.
      if (timeMapCounter >= 6 || s == 0) {
        title.timeMap.push_back(s | (title.timeMap.empty() ? 0 : 0x80000000u));
        if (s != 0) timeMapCounter -= 6;
      }
      title.vobus.push_back({s, 1, static_cast<int>(c + 1)});
      cell.lastVobuSector = s;
      s += shape.vobuSectors;
      ++timeMapCounter;
      // Each VOBU lasts half a second, and the cell's length so far is rewritten on each pass.
      // After 125 VOBUs it reads 1 minute, 2 seconds and 500 milliseconds.
      int half = m + 1;
      cell.hours = half / 7200;
      cell.minutes = (half % 7200) / 120;
      cell.seconds = (half % 120) / 2;
      cell.milliseconds = (half % 2) * 500;
      cell.lastSector = s - 1;
    }
    title.cells.push_back(cell);
  }
  title.totalSectors = s;
  title.cellEndMarker = s;
  return title;
}

void WritePaddingVob(const std::string& hostPath, uint32_t sectors) {
  uint8_t pack[2048];
  std::memset(pack, 0xFF, sizeof pack);
  const uint8_t header[14] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
  std::memcpy(pack, header, sizeof header);
  const uint8_t padding[4] = {0x00, 0x00, 0x01, 0xBE};
  std::memcpy(pack + 14, padding, 4);
  // The length field leaves out the bytes before it: 14 of pack header and 6 of padding header
  // make 20, so 2028 bytes of 0xFF follow and fill the 2048-byte sector.
  PutBe16(pack + 18, 2048 - 20);
  std::ofstream out(hostPath, std::ios::binary);
  for (uint32_t i = 0; i < sectors; ++i) out.write(reinterpret_cast<const char*>(pack), sizeof pack);
}

BuiltDisc BuildDisc(const Project& project, const DiscShape& shape, const std::string& hostRoot) {
  BuiltDisc disc;
  disc.folder = hostRoot + "/DISC/";
  std::filesystem::create_directories(disc.folder);
  DosToHost toHost = DriveCAt(hostRoot);
  disc.menus = LayOutMenus(project, shape);
  disc.title = LayOutTitle(shape);
  // A project with only a title menu still gets one title set, as the titles need a place.
  int titleSets = disc.menus.highestDomain < 1 ? 1 : disc.menus.highestDomain;

  char name[32];
  if (shape.writeVobs) {
    if (disc.menus.domains[0].pageCount > 0)
      WritePaddingVob(disc.folder + "VIDEO_TS.VOB", disc.menus.domains[0].totalSectors);
    // A menu VOB is written only for a set that has pages, but a title VOB for every set, all with
    // the same layout.
    for (int v = 0; v < titleSets; ++v) {
      if (disc.menus.domains[v + 1].pageCount > 0) {
        std::snprintf(name, sizeof name, "VTS_%02d_0.VOB", v + 1);
        WritePaddingVob(disc.folder + name, disc.menus.domains[v + 1].totalSectors);
      }
      std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", v + 1);
      WritePaddingVob(disc.folder + name, disc.title.cellEndMarker);
    }
  }

  disc.records.resize(titleSets);
  for (int v = 0; v < titleSets; ++v) {
    // The cell times go into the record before the writer receives it, and informationSectors is
    // read only after the writer has run. Results are collected without stopping at a failure.
    ComputeCellTimes(disc.title, disc.records[v]);
    disc.vtsResults.push_back(
        WriteVtsInformation(project, disc.menus, disc.title, disc.records[v], v, titleSets, toHost, disc.failedName));
    disc.vmgTitleSets.push_back(VmgTitleSetOf(disc.title, disc.records[v].informationSectors));
  }
  disc.vmgResult = WriteVmgInformation(project, disc.menus, disc.vmgTitleSets, toHost, disc.failedName);
  return disc;
}

}  // namespace brambling::test

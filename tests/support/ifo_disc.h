// A small disc made the way a build run makes it, without encoding: pages
// built by hand, MenuLayout and TitleLayout filled as the VOB builders fill
// them, VOB files of the recorded sizes made of padding packs, then the VTS
// and VMG information writers as the build driver calls them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disc/information_files.h"
#include "disc/vmg_information.h"
#include "disc/vts_information.h"
#include "model/project.h"
#include "mux/vob_layout.h"

namespace brambling::test {

// The drive map with C:\ at hostRoot (and Z:\ at "/").
DosToHost DriveCAt(const std::string& hostRoot);

// A project with start-up settings, workOutputFolder "C:\DISC\" and no pages.
std::unique_ptr<Project> NewDiscProject();
// Appends a page (the caller keeps the page order of the page store) with one
// menu button and two link buttons; the first menu button's command is the
// typed code "jump to title pageIndex + 1" so every page's command is
// distinct, the link buttons step to the previous and next page.
MenuPage& AppendPage(Project& project, int domain, int vtsIndex, int kind);

struct DiscShape {
  uint32_t stillPageSectors = 3;           // one VOBU per still page
  uint32_t firstPlayVobuSectors = 2;       // every VOBU of the First Play page
  std::vector<int> cellVobus = {4, 4, 2};  // VOBUs (0.5 s each) per cell
  uint32_t vobuSectors = 5;
  bool writeVobs = true;
};

// As BuildMenuVobs records it.
MenuLayout LayOutMenus(const Project& project, const DiscShape& shape);
// As BuildMainFeatureVob records it, with the driver's end marker.
TitleLayout LayOutTitle(const DiscShape& shape);
// sectors 2048-byte packs: pack header and one padding packet each.
void WritePaddingVob(const std::string& hostPath, uint32_t sectors);

struct BuiltDisc {
  std::string folder;  // host path of C:\DISC\ (ends in "/")
  MenuLayout menus;
  TitleLayout title;
  std::vector<TitleSetRecord> records;
  std::vector<VmgTitleSet> vmgTitleSets;
  std::vector<int> vtsResults;
  int vmgResult = -1;
  std::string failedName;
};

// Writes the disc into hostRoot/DISC/ the way the build driver runs the
// information writers.
BuiltDisc BuildDisc(const Project& project, const DiscShape& shape, const std::string& hostRoot);

}  // namespace brambling::test

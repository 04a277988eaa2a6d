/*
 * Pins the byte layout of Project and which bytes each reset may touch. Offsets are written out as
 * numbers rather than taken from the struct, so a field that moves or changes size fails here. The
 * reset tests start from a project filled with a marker byte, run one operation and then compare
 * whole byte ranges as set or left alone. The slot test covers the index arithmetic that packs the
 * slots of successive pages into one run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {
namespace {

TEST(ProjectLayout, StartupDefaultsHoldTheSettingTable) {
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\BRAMBLING\\");
  for (int32_t aspect : project->menuAspect) EXPECT_EQ(aspect, 2);
  const int32_t expected[18] = {2, 0, 0, 2, 2, 10, 4, 0, 0, 0, 0x80, 20, 30, 0, 0, 0, 0, 0};
  int32_t actual[18];
  // The 18 settings are read as raw words from byte 412, so their order and position are tested
  // too; reading the named fields would pass even if two of them had swapped places.
  std::memcpy(actual, reinterpret_cast<const char*>(project.get()) + 412, sizeof actual);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(actual[i], expected[i]) << "setting " << i;
  EXPECT_STREQ(project->inputFolder, "C:\\INPUT\\");
  EXPECT_STREQ(project->outputFolder, "C:\\VIDEO_TS\\");
  EXPECT_EQ(project->fontCount, 4);
  EXPECT_STREQ(project->fontNames[1], "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
}

TEST(ProjectLayout, SlotRunsFollowMenuButtonCounts) {
  auto project = NewZeroedProject();
  project->pageCount = 3;
  project->pages[0].menuButtonCount = 1;
  project->pages[1].menuButtonCount = 5;
  project->pages[2].menuButtonCount = 0;
  EXPECT_EQ(FirstSlotOf(*project, 0), 0);
  // Each page takes 20 fixed slots plus one per menu button: page 1 starts at 20 + 1 = 21, page 2
  // at 21 + 20 + 5 = 46, and the end is 46 + 20 + 0 = 66. Within a page the link buttons begin 16
  // slots in (46 + 16 = 62) and the menu buttons 20 slots in (21 + 20 + 2 = 43). Changing a page's
  // menu button count therefore shifts the slots of the pages after it.
  EXPECT_EQ(FirstSlotOf(*project, 1), 21);
  EXPECT_EQ(FirstSlotOf(*project, 2), 46);
  EXPECT_EQ(SlotsInUse(*project), 66);
  EXPECT_EQ(MenuButtonSlot(*project, 1, 2), 43);
  EXPECT_EQ(LinkButtonSlot(*project, 2, 0), 62);
}

}  // namespace
}  // namespace brambling

namespace brambling {
namespace {

std::string Bytes(const Project& p, std::size_t offset, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(&p) + offset, size);
}

// A project whose every byte is 0x5A, so that what an operation leaves alone
// can be told from what it sets.
std::unique_ptr<Project> Marked() {
  auto p = NewZeroedProject();
  // Filling by bytes makes an untouched int32_t read 0x5A5A5A5A. The cast to void* keeps compilers
  // from warning about memset on a class type.
  std::memset(static_cast<void*>(p.get()), 0x5A, kProjectSize);
  return p;
}

TEST(ProjectLayout, StartupDefaultsTakeTheDriveOfTheProgramDirectory) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "D:\\Tools\\App\\");
  EXPECT_STREQ(p->inputFolder, "D:\\INPUT\\");
  EXPECT_STREQ(p->outputFolder, "D:\\VIDEO_TS\\");
  EXPECT_EQ(p->reserved8, 0);
  const char* names[4] = {"ＭＳ 明朝", "ＭＳ ゴシック", "ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Cp932ToUtf8(p->fontNames[i]), names[i]) << i;

  auto q = Marked();
  ApplyStartupDefaults(*q, "C:\\");
  EXPECT_EQ(Bytes(*q, 1524, 520), std::string(520, '\0'));  // both text-file paths cleared whole
  EXPECT_EQ(q->workInputFolder[0], 0x5A);                   // the work folders are the build's
  EXPECT_EQ(q->pageCount, 0x5A5A5A5A);
}

TEST(ProjectLayout, ResetSettingsLeavesFoldersFontsSlotsAndClipboard) {
  auto p = Marked();
  const std::string before = Bytes(*p, 0, kProjectSize);
  ResetSettings(*p);
  for (int32_t aspect : p->menuAspect) EXPECT_EQ(aspect, 2);
  const int32_t expected[18] = {2, 0, 0, 2, 2, 10, 4, 0, 0, 0, 0x80, 20, 30, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(*p, 412, 72), std::string(reinterpret_cast<const char*>(expected), 72));
  EXPECT_EQ(p->vtsScroll, 0);
  EXPECT_EQ(p->pageCount, 0);
  // Everything else is as it was: reserved word 8, paths, pages, slots, fonts, clipboard.
  EXPECT_EQ(Bytes(*p, 0, 12), before.substr(0, 12));
  // The compared ranges leave out bytes 12..483, 158220..158223 and 2971664..2971667, where the
  // values checked above lie.
  EXPECT_EQ(Bytes(*p, 484, 158220 - 484), before.substr(484, 158220 - 484));
  EXPECT_EQ(Bytes(*p, 158224, 2971664 - 158224), before.substr(158224, 2971664 - 158224));
  EXPECT_EQ(Bytes(*p, 2971668, kProjectSize - 2971668), before.substr(2971668));
}

TEST(ProjectLayout, ClearPageStoreAndTheMainWindowResets) {
  auto p = Marked();
  const std::string before = Bytes(*p, 0, kProjectSize);
  ClearPageStore(*p);
  EXPECT_EQ(p->pageCount, 0);
  EXPECT_EQ(Bytes(*p, 2572, 155648), std::string(155648, '\0'));                                // pages
  EXPECT_EQ(Bytes(*p, 158224, 2971664 - 158224), std::string(2971664 - 158224, '\0'));          // four slot arrays
  EXPECT_EQ(Bytes(*p, 2973724, 3015760 - 2973724), std::string(3015760 - 2973724, '\0'));       // clipboard arrays
  EXPECT_EQ(Bytes(*p, 0, 2572), before.substr(0, 2572));                                        // settings and paths
  EXPECT_EQ(Bytes(*p, 2971664, 2973724 - 2971664), before.substr(2971664, 2973724 - 2971664));  // fonts, flag

  auto q = Marked();
  ApplyMainWindowResets(*q);
  EXPECT_EQ(q->pageCount, 0);
  EXPECT_EQ(q->vtsScroll, 0);
  EXPECT_EQ(q->clipboardFull, 0);
  EXPECT_EQ(q->sourceListMode, 0);
  EXPECT_EQ(q->reserved420, 0);
  EXPECT_EQ(q->pictureQuality, 2);
  EXPECT_EQ(q->qualityTendency, 2);
  EXPECT_EQ(q->reserved468, 0);
  EXPECT_EQ(q->mainFeatureLength, 0x5A5A5A5A);  // the other settings survive
  EXPECT_EQ(q->strictBitLimit, 0x5A5A5A5A);
  EXPECT_EQ(q->fontCount, 0x5A5A5A5A);
}

}  // namespace
}  // namespace brambling

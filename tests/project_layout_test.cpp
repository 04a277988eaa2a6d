#include <gtest/gtest.h>

#include <cstring>

#include "model/project.h"

namespace brambling {
namespace {

TEST(ProjectLayout, StartupDefaultsHoldTheSettingTable) {
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\BRAMBLING\\");
  for (int32_t aspect : project->menuAspect) EXPECT_EQ(aspect, 2);
  const int32_t expected[18] = {2, 0, 0, 2, 2, 10, 4, 0, 0, 0, 0x80, 20, 30, 0, 0, 0, 0, 0};
  int32_t actual[18];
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
  EXPECT_EQ(FirstSlotOf(*project, 1), 21);
  EXPECT_EQ(FirstSlotOf(*project, 2), 46);
  EXPECT_EQ(SlotsInUse(*project), 66);
  EXPECT_EQ(MenuButtonSlot(*project, 1, 2), 43);
  EXPECT_EQ(LinkButtonSlot(*project, 2, 0), 62);
}

}  // namespace
}  // namespace brambling

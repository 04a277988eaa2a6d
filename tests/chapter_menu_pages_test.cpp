// A title set's chapter menu made from its film's marks: pages of at most
// twelve chapters, a picture label over each button, the chapter commands,
// the old chapter pages replaced, and a refusal that changes nothing.
#include "edit/chapter_menu_pages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/sjis.h"
#include "platform/host_paths.h"
#include "edit/picture_labels.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "nav/button_command.h"

namespace brambling {
namespace {

ChapterMenuRequest Request(int vts, int chapters) {
  ChapterMenuRequest request;
  request.vts = vts;
  request.chapters = chapters;
  for (int c = 1; c <= chapters; ++c) request.pictureDosPaths.push_back("C:\\P\\" + ChapterPictureName("ex", vts, c));
  return request;
}

TEST(ChapterMenuPages, TwelveChaptersAPageEachWithItsPictureAndItsJump) {
  std::unique_ptr<Project> project = NewZeroedProject();
  ASSERT_EQ(InsertPage(*project, 0, TitleMenu, 0, KindRoot), kInsertDone);
  ASSERT_EQ(InsertPage(*project, 1, TitleSet, 1, KindRoot), kInsertDone);  // VTS 2's root menu
  const ChapterMenuResult made = MakeChapterMenuPages(*project, Request(2, 30));
  ASSERT_TRUE(made.ok) << made.message;
  EXPECT_EQ(made.pages, 3);
  EXPECT_EQ(made.firstPage, 2);
  EXPECT_EQ(project->pageCount, 5);
  const int perPage[] = {12, 12, 6};
  for (int i = 0; i < 3; ++i) {
    const int page = made.firstPage + i;
    const MenuPage& p = project->pages[page];
    EXPECT_EQ(p.domain, TitleSet);
    EXPECT_EQ(p.vtsIndex, 1);
    EXPECT_EQ(p.kind, KindChapter);
    ASSERT_EQ(p.menuButtonCount, perPage[i]);
    EXPECT_EQ(p.labelCount, perPage[i] + 1);
    EXPECT_EQ(p.linkButtonCount, 2);
    EXPECT_LE(p.labelCount, kMaxLabels);
    EXPECT_LE(p.menuButtonCount + p.linkButtonCount, kMaxButtons);
    for (int k = 0; k < perPage[i]; ++k) {
      const int chapter = 1 + 12 * i + k;
      const SlotCommand& command = project->slotCommand[MenuButtonSlot(*project, page, k)];
      EXPECT_EQ(command.category, PlayVtsChapter);
      EXPECT_EQ(command.parameter1, 0);
      EXPECT_EQ(command.parameter2, chapter - 1);
      EXPECT_EQ(std::string(project->slotText[MenuButtonSlot(*project, page, k)]), ChapterButtonText(chapter));
      EXPECT_TRUE(LabelUsesPicture(p, k + 1));
      EXPECT_EQ(std::string(project->slotPath[LabelSlot(*project, page, k + 1)]),
                "C:\\P\\ex_VTS02_CH" + std::string(chapter < 10 ? "0" : "") + std::to_string(chapter) + ".jpg");
      const ItemRect box = MenuButtonRect(p, k);
      EXPECT_EQ(p.labelX[k + 1], box.x);
      EXPECT_EQ(p.labelY[k + 1], box.y);
      EXPECT_LE(box.x + box.width, 720);
      EXPECT_LE(box.y + box.height, 480);
    }
    // The grid goes across first: chapter 2 right of chapter 1.
    EXPECT_GT(MenuButtonRect(p, 1).x, MenuButtonRect(p, 0).x);
    EXPECT_EQ(MenuButtonRect(p, 1).y, MenuButtonRect(p, 0).y);
    EXPECT_EQ(project->slotCommand[LinkButtonSlot(*project, page, 0)].category, PageOrPgc);
  }
  // The other menus are untouched.
  EXPECT_EQ(project->pages[0].domain, TitleMenu);
  EXPECT_EQ(project->pages[1].kind, KindRoot);
}

TEST(ChapterMenuPages, MakingItAgainReplacesThePagesAndAChapterWithoutPictureShowsItsName) {
  std::unique_ptr<Project> project = NewZeroedProject();
  ASSERT_TRUE(MakeChapterMenuPages(*project, Request(1, 30)).ok);
  ChapterMenuRequest again = Request(1, 3);
  again.pictureDosPaths[1].clear();
  const ChapterMenuResult made = MakeChapterMenuPages(*project, again);
  ASSERT_TRUE(made.ok);
  EXPECT_EQ(project->pageCount, 1);
  const MenuPage& p = project->pages[0];
  EXPECT_EQ(p.menuButtonCount, 3);
  EXPECT_FALSE(LabelUsesPicture(p, 2));
  EXPECT_EQ(std::string(project->slotText[LabelSlot(*project, 0, 2)]), ChapterButtonText(2));
  EXPECT_EQ(ChapterButtonText(2), *Utf8ToCp932("ﾁｬﾌﾟﾀｰ 02"));
  EXPECT_EQ(ChapterPictureName("", 3, 12), "VTS03_CH12.jpg");
}

TEST(ChapterMenuPages, ARefusalChangesNothing) {
  std::unique_ptr<Project> project = NewZeroedProject();
  for (int i = 0; i < kMaxPages - 1; ++i) ASSERT_EQ(InsertPage(*project, i, TitleMenu, 0, KindRoot), kInsertDone);
  const std::unique_ptr<Project> before = std::make_unique<Project>(*project);
  const ChapterMenuResult refused = MakeChapterMenuPages(*project, Request(1, 13));  // two pages, one left
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, kPageLimitMessage);
  EXPECT_EQ(std::memcmp(project.get(), before.get(), sizeof(Project)), 0);
  EXPECT_FALSE(MakeChapterMenuPages(*project, Request(1, 0)).ok);
  EXPECT_FALSE(MakeChapterMenuPages(*project, Request(100, 3)).ok);
  EXPECT_TRUE(MakeChapterMenuPages(*project, Request(1, 12)).ok);
}

}  // namespace
}  // namespace brambling

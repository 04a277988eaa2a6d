/*
 * Runs the built program's render command and judges it by its exit code, its error text and the
 * PNG files it leaves. The fixture builds a two-page project in memory, WriteProject dumps it to a
 * temporary folder behind a 16-byte header, and Render starts the command on it. The project stays
 * in memory, so expected boxes are worked out from the same page records that the command reads
 * from disk.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/sjis.h"
#include "model/item_boxes.h"
#include "model/project.h"
#include "support/outside_program.h"
#include "support/render_fixtures.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project = NewZeroedProject();
    test::SetUpRenderProject(*project);
    // A second page whose background is a picture that is not there.
    project->pageCount = 2;
    test::SetNewPageValues(project->pages[1]);
    // The value is the top bit alone, written as an unsigned literal and cast because the field is
    // signed.
    project->pages[1].background = static_cast<int32_t>(0x80000000u);
    SetFieldText(project->pages[1].backgroundPath, folder.DosPath() + "\\none.bmp");
    test::SetSlotText(*project, MenuButtonSlot(*project, 0, 0), "Play");
  }

  std::string Path(const std::string& name) const { return folder.path() + "/" + name; }

  void WriteProject(const std::string& name, const char* magic = "BRAMBLING0141PRJ") {
    std::ofstream out(Path(name), std::ios::binary);
    // Exactly 16 bytes are read from magic and no terminator is written, so a header passed in
    // must hold at least 16 characters. The stream closes on return, so the file is complete
    // before Render starts.
    out.write(magic, 16);
    out.write(reinterpret_cast<const char*>(project.get()), sizeof(Project));
  }

  test::CommandResult Render(const std::string& arguments) {
    return test::RunCommand(std::string(BRAMBLING_EXE) + " render " + arguments + " --home " + folder.path());
  }

  test::TempFolder folder;
  std::unique_ptr<Project> project;
};

TEST_F(RenderCommandTest, WritesThePageAndItsMaskAsPng) {
  WriteProject("menu.prj");
  const test::CommandResult run =
      Render(Path("menu.prj") + " --page 1 --out " + Path("page.png") + " --mask " + Path("mask.png"));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  QImage page(QString::fromStdString(Path("page.png")));
  // A file that is missing or cannot be decoded gives a null image of width 0, so the ASSERT stops
  // the test before a pixel is read.
  ASSERT_EQ(page.width(), 720);
  ASSERT_EQ(page.height(), 480);
  EXPECT_EQ(page.pixel(0, 0) & 0xFFFFFF, 0x000080u);  // page colour
  const ItemRect button = MenuButtonRect(project->pages[0], 0);
  // The menu button's box is 0x4080C0 with the +64 / -64 gradation edges.
  EXPECT_EQ(page.pixel(button.x + 5, button.y) & 0xFFFFFF, 0x80C0FFu);

  QImage mask(QString::fromStdString(Path("mask.png")));
  ASSERT_EQ(mask.width(), 720);
  int white = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      const QRgb px = mask.pixel(x, y);
      ASSERT_TRUE(qGray(px) == 0 || qGray(px) == 255);
      white += qGray(px) == 255;
    }
  // Whole-box highlight: one menu button and two link buttons.
  const ItemRect link0 = LinkButtonRect(project->pages[0], 0);
  EXPECT_EQ(white, button.width * button.height + 2 * link0.width * link0.height);
  EXPECT_EQ(qGray(mask.pixel(button.x, button.y)), 255);
  EXPECT_EQ(qGray(mask.pixel(button.x - 1, button.y)), 0);
}

TEST_F(RenderCommandTest, MissingBackgroundGivesTheMenuStageMessage) {
  // The 0120 header is accepted as well as the default 0141, since the run gets as far as the
  // background of page 2; 0100 is refused in the next test.
  WriteProject("menu.prj", "BRAMBLING0120PRJ");
  const test::CommandResult run = Render(Path("menu.prj") + " --page 2 --out " + Path("page.png"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(
      run.err.find("入力ファイルが見つかりません.\nメニュー画面No.：2\nファイル名：" + folder.DosPath() + "\\none.bmp"),
      std::string::npos)
      << run.err;
  EXPECT_FALSE(std::ifstream(Path("page.png")).good());
}

TEST_F(RenderCommandTest, RefusesBadPagesFilesAndArguments) {
  WriteProject("menu.prj");
  WriteProject("old.prj", "BRAMBLING0100PRJ");
  // Status 2 marks arguments that are wrong in themselves, status 1 those that fail against the
  // project file. Page 0 is outside 1..128 and gives 2, while page 3 is in range but the project
  // has two pages, so it gives 1.
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {Path("menu.prj") + " --page 3 --out " + Path("p.png"), 1, "page 3"},
      {Path("menu.prj") + " --page 0 --out " + Path("p.png"), 2, "--page takes a whole number 1..128, not 0"},
      {Path("old.prj") + " --page 1 --out " + Path("p.png"), 1,
       "プロジェクトの形式が異常です.\n異なるバージョンのプロジェクトは使用できません."},
      {Path("absent.prj") + " --page 1 --out " + Path("p.png"), 1, "プロジェクトファイルが開けません."},
      {Path("menu.prj") + " --page x --out " + Path("p.png"), 2, "usage"},
      {Path("menu.prj") + " --out " + Path("p.png"), 2, "usage"},
      {Path("menu.prj") + " --page 1", 2, "usage"},
  };
  for (const Case& c : cases) {
    const test::CommandResult run = Render(c.arguments);
    EXPECT_EQ(run.exitCode, c.status) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
}

}  // namespace
}  // namespace brambling

#include "model/project_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/sjis.h"
#include "model/page_store.h"
#include "model/project.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ReadText;
using test::RecordingSink;
using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

std::string BodyOf(const Project& p) { return std::string(reinterpret_cast<const char*>(&p), kProjectSize); }

bool AllZero(const Project& p) {
  const std::string body = BodyOf(p);
  return body.find_first_not_of('\0') == std::string::npos;
}

void ExpectOneError(const RecordingSink& sink, const char* text) {
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, text);
  EXPECT_EQ(sink.messages[0].title, "エラー");
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].buttons, MessageButtons::Ok);
}

// A project with a few pages and non-default bytes everywhere a file carries
// them, including bytes after text terminators.
std::unique_ptr<Project> SampleProject() {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\BRAMBLING\\");
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  InsertPage(*p, 1, TitleSet, 2, KindChapter);
  p->menuAspect[3] = Aspect16x9;
  p->brightness = -7;
  std::memset(p->slotText[30], 'x', kTextSize);  // no terminator at all
  p->slotText[5][100] = 'q';
  p->vtsScroll = 2;
  p->clipboardFull = 1;
  p->clipboardPage = p->pages[0];
  return p;
}

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp / "home");
    drives = DriveMap::Load(temp / "home", temp.slash());
  }
  std::string Home(const std::string& name) const { return temp / ("home/" + name); }
  TempFolder temp;
  DriveMap drives;
};

TEST_F(ProjectFileTest, NewProjectSavedIsMagicAndBody) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  RecordingSink sink;
  ASSERT_EQ(SaveProject(*p, drives, Home("new.prj"), sink), kProjectFileOk);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "プロジェクトを保存しました.");
  EXPECT_EQ(sink.messages[0].title, "情報");
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Information);

  const std::string file = ReadText(Home("new.prj"));
  ASSERT_EQ(file.size(), 16u + 3015764u);
  EXPECT_EQ(file.substr(0, 16), "BRAMBLING0141PRJ");
  const std::string body = file.substr(16);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(body.substr(12 + 4 * i, 4), std::string("\x02\0\0\0", 4)) << i;
  const int32_t settings[18] = {2, 0, 0, 2, 2, 10, 4, 0, 0, 0, 0x80, 20, 30, 0, 0, 0, 0, 0};
  EXPECT_EQ(body.substr(412, 72), std::string(reinterpret_cast<const char*>(settings), 72));
  // The file holds its own path.
  EXPECT_STREQ(body.c_str() + 2312, "C:\\new.prj");
  EXPECT_EQ(body, BodyOf(*p));
}

TEST_F(ProjectFileTest, EveryAcceptedVersionLoadsItsBodyUnchanged) {
  auto sample = SampleProject();
  for (const char* magic : {"BRAMBLING0141PRJ", "BRAMBLING0120PRJ", "BRAMBLING0121PRJ", "BRAMBLING0130PRJ"}) {
    const std::string extra = magic[12] == '0' ? "trailing bytes are never read" : "";
    WriteFile(Home("v.prj"), magic + BodyOf(*sample) + extra);
    auto p = NewZeroedProject();
    RecordingSink sink;
    int version = -1;
    EXPECT_EQ(ReadProjectFile(*p, Home("v.prj"), sink, &version), kProjectFileOk) << magic;
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(version, std::stoi(std::string(magic + 9, 4), nullptr, 16));
    EXPECT_TRUE(BodyOf(*p) == BodyOf(*sample)) << magic;
  }
}

TEST_F(ProjectFileTest, FailuresBeforeTheBodyLeaveTheProjectUnchanged) {
  const std::string body = BodyOf(*SampleProject());
  struct Case {
    const char* why;
    const char* file;  // nullptr: no file
    std::string bytes;
    const char* message;
    int result;
  } cases[] = {
      {"missing", nullptr, "", "プロジェクトファイルが開けません.", kProjectFileCannotOpen},
      {"a folder", "", "", "プロジェクトファイルが開けません.", kProjectFileCannotOpen},
      {"empty", "f.prj", "", "プロジェクトの読み込みでエラーが発生しました.", kProjectFileReadError},
      {"15 bytes", "f.prj", "BRAMBLING0141PR", "プロジェクトの読み込みでエラーが発生しました.", kProjectFileReadError},
      {"version 0150", "f.prj", "BRAMBLING0150PRJ" + body,
       "プロジェクトの形式が異常です.\n異なるバージョンのプロジェクトは使用できません.", kProjectFileWrongVersion},
      {"version 0140", "f.prj", "BRAMBLING0140PRJ" + body,
       "プロジェクトの形式が異常です.\n異なるバージョンのプロジェクトは使用できません.", kProjectFileWrongVersion},
      {"lower-case version", "f.prj", "BRAMBLING014aPRJ" + body,
       "プロジェクトの形式が異常です.\n異なるバージョンのプロジェクトは使用できません.", kProjectFileWrongVersion},
      {"not PRJ", "f.prj", "BRAMBLING0141PRX" + body, "プロジェクトの形式が異常です.", kProjectFileBadFormat},
      {"not BRAMBLING", "f.prj", "BRAMBLINX0141PRJ" + body, "プロジェクトの形式が異常です.", kProjectFileBadFormat},
      {"lower case", "f.prj", "brambling0141PRJ" + body, "プロジェクトの形式が異常です.", kProjectFileBadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string path = temp / "missing.prj";
    if (c.file) {
      path = Home(c.file);
      if (*c.file) WriteFile(path, c.bytes);
    }
    auto p = SampleProject();
    const std::string before = BodyOf(*p);
    RecordingSink sink;
    EXPECT_EQ(ReadProjectFile(*p, path, sink), c.result);
    ExpectOneError(sink, c.message);
    EXPECT_TRUE(BodyOf(*p) == before);
  }
}

TEST_F(ProjectFileTest, ShortBodyLeavesEveryByteZero) {
  const std::string body = BodyOf(*SampleProject());
  for (std::size_t length : {std::size_t{0}, std::size_t{1000}, kProjectSize - 1}) {
    WriteFile(Home("short.prj"), "BRAMBLING0141PRJ" + body.substr(0, length));
    auto p = SampleProject();
    RecordingSink sink;
    EXPECT_EQ(ReadProjectFile(*p, Home("short.prj"), sink), kProjectFileReadError);
    ExpectOneError(sink, "プロジェクトの読み込みでエラーが発生しました.");
    EXPECT_TRUE(AllZero(*p)) << length;
  }
}

TEST_F(ProjectFileTest, CountsThatBreakTheInvariantsAreRefusedAndChangeNothing) {
  struct Case {
    const char* why;
    void (*mutate)(Project&);
    bool accepted;
  } cases[] = {
      {"129 pages", [](Project& p) { p.pageCount = 129; }, false},
      {"negative page count", [](Project& p) { p.pageCount = -1; }, false},
      {"17 labels", [](Project& p) { p.pages[1].labelCount = 17; }, false},
      {"negative labels", [](Project& p) { p.pages[1].labelCount = -1; }, false},
      {"37 menu buttons", [](Project& p) { p.pages[0].menuButtonCount = 37; }, false},
      {"negative menu buttons", [](Project& p) { p.pages[0].menuButtonCount = -20; }, false},
      {"5 link buttons", [](Project& p) { p.pages[1].linkButtonCount = 5; }, false},
      {"33 + 4 buttons", [](Project& p) { p.pages[1].menuButtonCount = 33, p.pages[1].linkButtonCount = 4; }, false},
      {"32 + 4 buttons", [](Project& p) { p.pages[1].menuButtonCount = 32, p.pages[1].linkButtonCount = 4; }, true},
      {"17 fonts", [](Project& p) { p.fontCount = 17; }, false},
      {"negative fonts", [](Project& p) { p.fontCount = -1; }, false},
      {"0 fonts", [](Project& p) { p.fontCount = 0; }, true},
      {"bad clipboard page", [](Project& p) { p.clipboardPage.menuButtonCount = 40; }, false},
      {"bad but empty clipboard", [](Project& p) { p.clipboardFull = 0, p.clipboardPage.menuButtonCount = 40; }, true},
      {"unused page records are not looked at", [](Project& p) { p.pages[5].menuButtonCount = 999; }, true},
      {"3,712 slots",
       [](Project& p) {
         p.pageCount = 128;
         for (MenuPage& page : p.pages) page.menuButtonCount = 9, page.linkButtonCount = 0, page.labelCount = 0;
       },
       false},
      {"3,584 slots",
       [](Project& p) {
         p.pageCount = 128;
         for (MenuPage& page : p.pages) page.menuButtonCount = 8, page.linkButtonCount = 0, page.labelCount = 0;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto written = SampleProject();
    c.mutate(*written);
    EXPECT_EQ(ValidateProjectInvariants(*written), c.accepted);
    WriteFile(Home("bad.prj"), "BRAMBLING0141PRJ" + BodyOf(*written));

    auto p = NewZeroedProject();
    ApplyStartupDefaults(*p, "C:\\");
    const std::string before = BodyOf(*p);
    RecordingSink sink;
    const int result = ReadProjectFile(*p, Home("bad.prj"), sink);
    if (c.accepted) {
      EXPECT_EQ(result, kProjectFileOk);
      EXPECT_TRUE(sink.messages.empty());
      EXPECT_TRUE(BodyOf(*p) == BodyOf(*written));
    } else {
      EXPECT_EQ(result, kProjectFileBadFormat);
      ExpectOneError(sink, "プロジェクトの形式が異常です.");
      EXPECT_TRUE(BodyOf(*p) == before);
    }
  }
}

// A command's read: the file's project takes the place of the one held (or
// of none), a refused file leaves what was held, a short body leaves zeros.
TEST_F(ProjectFileTest, AProjectReadIntoItsOwnPlaceKeepsTheReadsRules) {
  const std::string body = BodyOf(*SampleProject());
  auto broken = SampleProject();
  broken->pageCount = 129;
  struct Case {
    const char* why;
    std::string bytes;
    int result;
    enum { FileBody, Unchanged, Zero } after;
  } cases[] = {
      {"accepted", "BRAMBLING0130PRJ" + body, kProjectFileOk, Case::FileBody},
      {"other version", "BRAMBLING0150PRJ" + body, kProjectFileWrongVersion, Case::Unchanged},
      {"15 bytes", "BRAMBLING0141PR", kProjectFileReadError, Case::Unchanged},
      {"counts out of range", "BRAMBLING0141PRJ" + BodyOf(*broken), kProjectFileBadFormat, Case::Unchanged},
      {"short body", "BRAMBLING0141PRJ" + body.substr(0, 1000), kProjectFileReadError, Case::Zero},
  };
  for (const Case& c : cases) {
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.why) + (held ? ", a project held" : ", none held"));
      WriteFile(Home("f.prj"), c.bytes);
      std::unique_ptr<Project> p;
      if (held) {
        p = NewZeroedProject();
        ApplyStartupDefaults(*p, "C:\\");
      }
      const Project* before = p.get();
      const std::string beforeBody = p ? BodyOf(*p) : "";
      RecordingSink sink;
      FilmList films;
      EXPECT_EQ(ReadProjectFile(p, films, Home("f.prj"), sink), c.result);
      EXPECT_EQ(sink.messages.size(), c.result == kProjectFileOk ? 0u : 1u);
      switch (c.after) {
        case Case::FileBody:
          ASSERT_TRUE(p);
          EXPECT_TRUE(BodyOf(*p) == body);
          break;
        case Case::Unchanged:
          EXPECT_EQ(p.get(), before);
          if (p) {
            EXPECT_TRUE(BodyOf(*p) == beforeBody);
          }
          break;
        case Case::Zero:
          ASSERT_TRUE(p);
          EXPECT_TRUE(AllZero(*p));
          break;
      }
    }
  }
}

TEST_F(ProjectFileTest, OpenSetsTheChosenPathFirstAndTakesTheStoredOneOnSuccess) {
  // Saved under one name, then copied elsewhere: the stored path wins.
  auto saved = SampleProject();
  RecordingSink saveSink;
  ASSERT_EQ(SaveProject(*saved, drives, Home("first.prj"), saveSink), kProjectFileOk);
  fs::create_directories(Home("Copies"));
  fs::copy_file(Home("first.prj"), Home("Copies/copy.prj"));

  auto p = NewZeroedProject();
  RecordingSink sink;
  EXPECT_EQ(OpenProject(*p, drives, Home("Copies/copy.prj"), sink), kProjectFileOk);
  EXPECT_STREQ(p->projectPath, "C:\\first.prj");
  EXPECT_EQ(p->pageCount, 2);

  // A foreign file: the Project keeps everything but the chosen path.
  WriteFile(Home("Copies/foreign.prj"), "not a project file at all");
  RecordingSink foreignSink;
  EXPECT_EQ(OpenProject(*p, drives, Home("Copies/foreign.prj"), foreignSink), kProjectFileBadFormat);
  EXPECT_STREQ(p->projectPath, "C:\\Copies\\foreign.prj");
  EXPECT_EQ(p->pageCount, 2);
}

TEST_F(ProjectFileTest, DialogsStartWhereTheProjectWasLastSaved) {
  auto p = NewZeroedProject();
  EXPECT_EQ(std::string(kProjectFileFilter), "ﾌﾟﾛｼﾞｪｸﾄ(*.prj)|*.prj");
  ProjectDialogStart fresh = ProjectDialogStartFor(*p, "D:\\Tools\\App\\");
  EXPECT_EQ(fresh.folder, "D:\\Tools\\App\\");
  EXPECT_EQ(fresh.fileName, "*.prj");

  // Saved under one name, copied elsewhere and opened there: the stored path counts.
  auto saved = SampleProject();
  RecordingSink sink;
  fs::create_directories(Home("Work"));
  ASSERT_EQ(SaveProject(*saved, drives, Home("Work/disc.prj"), sink), kProjectFileOk);
  fs::create_directories(Home("Copies"));
  fs::copy_file(Home("Work/disc.prj"), Home("Copies/copy.prj"));
  ASSERT_EQ(OpenProject(*p, drives, Home("Copies/copy.prj"), sink), kProjectFileOk);
  ProjectDialogStart next = ProjectDialogStartFor(*p, "D:\\Tools\\App\\");
  EXPECT_EQ(next.folder, "C:\\Work\\");
  EXPECT_EQ(next.fileName, "disc.prj");

  // "表.prj": its 0x5C trail byte does not split the name.
  SetFieldText(p->projectPath, "E:\\\x95\x5c.prj");
  EXPECT_EQ(ProjectDialogStartFor(*p, "C:\\").folder, "E:\\");
  EXPECT_EQ(ProjectDialogStartFor(*p, "C:\\").fileName, "\x95\x5c.prj");
  // A stored path without any folder keeps only its name.
  SetFieldText(p->projectPath, "odd.prj");
  EXPECT_EQ(ProjectDialogStartFor(*p, "C:\\App\\").folder, "C:\\App\\");
  EXPECT_EQ(ProjectDialogStartFor(*p, "C:\\App\\").fileName, "odd.prj");
}

TEST_F(ProjectFileTest, EmptyProjectSavesAndOpensAgain) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  p->mainFeatureLength = 77;
  RecordingSink sink;
  ASSERT_EQ(SaveProject(*p, drives, Home("empty.prj"), sink), kProjectFileOk);
  auto q = NewZeroedProject();
  EXPECT_EQ(OpenProject(*q, drives, Home("empty.prj"), sink), kProjectFileOk);
  EXPECT_EQ(q->pageCount, 0);
  EXPECT_EQ(q->mainFeatureLength, 77);
  EXPECT_EQ(q->fontCount, 4);
}

TEST_F(ProjectFileTest, SaveFailuresHaveTheirMessages) {
  auto p = SampleProject();
  RecordingSink missingFolder;
  EXPECT_EQ(SaveProject(*p, drives, Home("no/such/folder.prj"), missingFolder), kProjectFileCannotCreate);
  ExpectOneError(missingFolder, "プロジェクトファイルが作成できません.");

  RecordingSink badName;
  EXPECT_EQ(SaveProject(*p, drives, Home("\xF0\x9F\x98\x80.prj"), badName), kProjectFileCannotCreate);
  ExpectOneError(badName, "プロジェクトファイルが作成できません.");
  EXPECT_FALSE(fs::exists(Home("\xF0\x9F\x98\x80.prj")));

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RecordingSink full;
  EXPECT_EQ(SaveProject(*p, drives, "/dev/full", full), kProjectFileWriteError);
  ExpectOneError(full, "プロジェクトの書き込みでエラーが発生しました.");
}

TEST_F(ProjectFileTest, HistoryIsWrittenOnlyWithPagesAndLoadedAfterTheQuestion) {
  const std::string program = temp / "program/";
  fs::create_directories(program);
  const std::string history = program + "history.prj";

  auto empty = NewZeroedProject();
  WriteFile(history, "left alone");
  EXPECT_FALSE(SaveHistory(*empty, program));
  EXPECT_EQ(ReadText(history), "left alone");

  auto p = SampleProject();
  EXPECT_TRUE(SaveHistory(*p, program));
  EXPECT_EQ(fs::file_size(history), kProjectFileSize);

  auto loaded = NewZeroedProject();
  RecordingSink no(MessageAnswer::No);
  EXPECT_EQ(LoadHistory(*loaded, program, no), kProjectFileDeclined);
  ASSERT_EQ(no.messages.size(), 1u);
  EXPECT_EQ(no.messages[0].text, "前回終了時の編集内容を読み込みますか？");
  EXPECT_EQ(no.messages[0].title, "確認");
  EXPECT_EQ(no.messages[0].icon, MessageIcon::Question);
  EXPECT_EQ(no.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_TRUE(AllZero(*loaded));

  RecordingSink yes(MessageAnswer::Yes);
  EXPECT_EQ(LoadHistory(*loaded, program, yes), kProjectFileOk);
  EXPECT_EQ(yes.messages.size(), 1u);
  EXPECT_TRUE(BodyOf(*loaded) == BodyOf(*p));

  fs::remove(history);
  RecordingSink missing(MessageAnswer::Yes);
  EXPECT_EQ(LoadHistory(*loaded, program, missing), kProjectFileCannotOpen);
  ASSERT_EQ(missing.messages.size(), 2u);
  EXPECT_EQ(missing.messages[1].text, "プロジェクトファイルが開けません.");
}

}  // namespace
}  // namespace brambling

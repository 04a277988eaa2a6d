// The check before the build, on small projects: each case changes a clean
// project in one way and gets exactly the finding that says so; the clean
// project has none. Then the command line: the lines, the exit status and
// the JSON object.
#include "disc/disc_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/check_messages.h"
#include "model/page_store.h"
#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "render/appearance.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::AppendPage;
using test::TempFolder;

void SetCommand(Project& project, int page, int slotPosition, int category, int p1 = 0, int p2 = 0) {
  SlotCommand& c = project.slotCommand[FirstSlotOf(project, page) + slotPosition];
  c = SlotCommand{};
  c.category = static_cast<uint8_t>(category);
  c.parameter1 = static_cast<uint8_t>(p1);
  c.parameter2 = static_cast<uint8_t>(p2);
}

void SetTyped(Project& project, int page, int slotPosition, const NavCommand& bytes) {
  SetCommand(project, page, slotPosition, HexCommand);
  std::memcpy(project.slotCommand[FirstSlotOf(project, page) + slotPosition].command, bytes.data(), 8);
}

// A title menu page (menu buttons: 1 title set 1's root menu, 2 title 1)
// and title set 1's root page (1 the title menu, 2 its title), each with
// the "previous/next page" link buttons of a new page; a main feature of
// two chapters.
std::unique_ptr<Project> CleanProject() {
  auto project = test::NewDriverProject(4, 2);
  AppendPage(*project, TitleMenu, 0, KindRoot, {{RootMenu, 0}, {PlayTitle, 0}});
  AppendPage(*project, TitleSet, 0, KindRoot, {{TitleMenuOrVmgmPgc, 0}, {PlayVtsTitle, 0}});
  return project;
}
constexpr int kTop = 0, kRoot = 1;

// The findings but those of links to their own page: every menu of one
// page has two (the new page's "previous/next page" links).
// For the command's output: the pages without their link buttons.
void DropLinkButtons(Project& project) {
  for (int p = 0; p < project.pageCount; ++p) project.pages[p].linkButtonCount = 0;
}

std::vector<CheckFinding> WithoutSelfLinks(std::vector<CheckFinding> findings) {
  std::erase_if(findings, [](const CheckFinding& f) { return f.kind == FindingKind::SelfLink; });
  return findings;
}

// A second title-menu page (a new page's defaults) before title set 1's
// root page, which becomes page 3.
void InsertTitleMenuPage(Project& project) { ASSERT_EQ(InsertPage(project, 1, TitleMenu, 0, KindRoot), kInsertDone); }

// Title set 1's root page with 36 menu buttons in three columns inside the
// TV border, each with four lines of thin strokes and the text-only
// highlight: the subpicture takes more than 64,000 bytes.
void FillWithStrokes(Project& project) {
  MenuPage& page = project.pages[kRoot];
  page.linkButtonCount = 0;
  page.menuButtonCount = kMaxMenuButtons;  // the last page's run grows at the end of the store
  MenuButtonStyle& m = page.menuButtons;
  m.itemsPerLine = 12;
  m.horizontal = 0;
  m.originX = 30;
  m.originY = 20;
  m.width = 220;
  m.height = 36;
  m.gapX = m.gapY = 0;
  m.fontSize = 8;
  m.leftMargin = 0;
  m.style = 0;
  m.textColour = 0xFFFFFF;
  m.backColour = 0x102030;
  m.selectColour = static_cast<int32_t>(kHighlightModeFlag);
  const std::string line(118, '|');
  for (int i = 0; i < kMaxMenuButtons; ++i) {
    const int slot = MenuButtonSlot(project, kRoot, i);
    SetFieldText(project.slotText[slot], line + "//" + line + "//" + line + "//" + line);
    project.slotFontSize[slot] = 0;
    project.slotCommand[slot] = SlotCommand{};
  }
}

std::vector<std::string> Lines(const std::vector<CheckFinding>& findings) {
  std::vector<std::string> lines;
  for (const CheckFinding& f : findings) lines.push_back(FindingLine(f));
  return lines;
}

class DiscCheck : public ::testing::Test {
 protected:
  std::vector<CheckFinding> Check(const Project& project, const std::string& jpegModule = BRAMBLING_BL_EXT) {
    std::optional<HostContext> host = HostContext::Create(dir_.path());
    EXPECT_TRUE(host.has_value());
    if (!host) return {};
    CheckOptions options;
    options.jpegModulePath = jpegModule;
    return CheckProject(project, *host, options);
  }
  TempFolder dir_;
};

TEST_F(DiscCheck, TheCleanProjectHasNoFindings) {
  auto project = CleanProject();
  EXPECT_EQ(Lines(WithoutSelfLinks(Check(*project))), std::vector<std::string>{});
}

// " 前ﾍﾟｰｼﾞ" on a menu's first page and " 次ﾍﾟｰｼﾞ" on its last link to the
// page itself; between the pages of a menu they are no finding.
TEST_F(DiscCheck, LinksToTheirOwnPageAreReported) {
  const std::string previous = "メニューの最初のページのため, 前ページへのボタンはこのページに留まります.";
  const std::string next = "メニューの最後のページのため, 次ページへのボタンはこのページに留まります.";
  auto project = CleanProject();
  InsertTitleMenuPage(*project);
  SetCommand(*project, 2, kMenuSlotBase + 1, PageOrPgc, PreviousPage);  // the root page's second button
  std::vector<std::string> lines;
  for (const CheckFinding& f : Check(*project)) {
    if (f.kind != FindingKind::SelfLink) continue;
    EXPECT_FALSE(f.changesButton) << FindingLine(f);
    lines.push_back(FindingLine(f));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ページ 1（タイトルメニュー 1/2）：リンクボタン 1：" + previous,
                       "ページ 2（タイトルメニュー 2/2）：リンクボタン 2：" + next,
                       "ページ 3（VTS 1 ルートメニュー 1/1）：メニューボタン 2：" + previous,
                       "ページ 3（VTS 1 ルートメニュー 1/1）：リンクボタン 1：" + previous,
                       "ページ 3（VTS 1 ルートメニュー 1/1）：リンクボタン 2：" + next,
                   }));
}

struct Case {
  const char* what;
  std::function<void(Project&)> change;
  std::vector<std::string> lines;
  bool changesButton = false;
  const char* jpegModule = BRAMBLING_BL_EXT;
};

TEST_F(DiscCheck, EachFindingSaysWhatTheDiscDoes) {
  const Case cases[] = {
      {"a title the disc lacks",
       [](Project& p) { SetCommand(p, kTop, kMenuSlotBase + 1, PlayTitle, 4); },
       {"ページ 1（タイトルメニュー 1/1）：メニューボタン 2：飛び先（タイトル 5）はディスクにありません. "
        "ボタンはこのページに留まります."},
       true},
      {"another title set's menu the disc lacks",
       [](Project& p) {
         AppendPage(p, TitleSet, 2, KindRoot, {{RootMenu, 0}});
         SetCommand(p, kRoot, kMenuSlotBase + 1, ChapterMenu, 2);
       },
       {"ページ 2（VTS 1 ルートメニュー 1/1）：メニューボタン 2：飛び先（VTS 3 "
        "のチャプターメニュー）はディスクにありません. ボタンはこのページに留まります."},
       true},
      {"a stream selection's chain the disc lacks",
       [](Project& p) { SetCommand(p, kRoot, kMenuSlotBase + 1, SelectAudio, 1, 9); },
       {"ページ 2（VTS 1 ルートメニュー 1/1）：メニューボタン 2：飛び先（PGC 9）はディスクにありません. "
        "音声を選ぶだけで, ボタンはこのページに留まります."},
       true},
      {"a chapter of the current title set on the title menu",
       [](Project& p) { SetCommand(p, kTop, kMenuSlotBase + 1, PlayVtsChapter, 0, 1); },
       {"ページ 1（タイトルメニュー 1/1）：メニューボタン 2：タイトルメニューには自分のVTSがないため, "
        "飛び先（VTS内タイトル 1 のチャプター 2）へは移れません. ボタンはこのページに留まります."},
       true},
      {"a page past the menu's pages",
       [](Project& p) { SetCommand(p, kTop, kLinkSlotBase + 1, PageOrPgc, ChosenPage, 4); },
       {"ページ 1（タイトルメニュー 1/1）：リンクボタン 2：ページ 5 はこのメニューにありません（1 ページ）. "
        "メニューの最後のページへ移ります."},
       true},
      {"a typed jump to a title the disc lacks",
       [](Project& p) {
         SetTyped(p, kTop, kMenuSlotBase + 1, {0x30, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00});
       },
       {"ページ 1（タイトルメニュー 1/1）：メニューボタン 2：入力したコマンド（30 02 00 00 00 07 00 "
        "00）の飛び先はディスクにありません. プレーヤーが止まることがあります."},
       true},
      {"a typed link past the menu page's one cell",
       [](Project& p) {
         SetTyped(p, kTop, kMenuSlotBase + 1, {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03});  // LinkPrevC
       },
       {"ページ 1（タイトルメニュー 1/1）：メニューボタン 2：入力したコマンド（20 01 00 00 00 00 00 "
        "03）の飛び先はディスクにありません. プレーヤーが止まることがあります."},
       true},
      {"a typed jump the title-set menu cannot make",
       [](Project& p) {
         SetTyped(p, kRoot, kMenuSlotBase + 1, {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});
       },
       {"ページ 2（VTS 1 ルートメニュー 1/1）：メニューボタン 2：入力したコマンド（30 02 00 00 00 01 00 "
        "00）はこのメニューからは実行できない飛び先です. プレーヤーが止まることがあります."},
       true},
      {"First Play names a menu the disc lacks",
       [](Project& p) { p.firstPlaySetting = 2; },
       {"プロジェクト：First Play：First Play の飛び先（VTS 1 のチャプターメニュー）はディスクにありません. "
        "ディスクはタイトルメニューから始まります."}},
      {"a title's end calls a root menu the disc lacks",
       [](Project& p) {
         p.playbackPattern = 5;
         AppendPage(p, TitleSet, 1, KindChapter, {{RootMenu, 0}});
         SetCommand(p, kTop, kMenuSlotBase + 1, ChapterMenu, 1);
       },
       {"プロジェクト：タイトル 2 の再生後：タイトル 2 の再生後の飛び先（VTS 2 "
        "のルートメニュー）はディスクにありません. "
        "代わりにタイトルメニューへ移ります."}},
      {"a blind page that may not be one",
       [](Project& p) {
         InsertTitleMenuPage(p);
         p.pages[1].blind = 1;
       },
       {"ページ 2（タイトルメニュー 2/2）：ページ："
        "ブラインドにできるのはプロジェクトの最初のページとルートメニューの最初のページだけです. "
        "このページは通常のページとして表示されます."}},
      {"a page no button reaches",
       [](Project& p) {
         InsertTitleMenuPage(p);
         SetCommand(p, kTop, kLinkSlotBase + 1, ButtonDisabled);
       },
       {"ページ 2（タイトルメニュー 2/2）：ページ：このページへはどのボタンからも First Play からも移れません."}},
      {"a menu nothing opens",
       [](Project& p) {
         AppendPage(p, TitleSet, 0, KindAudio, {{SelectAudio, 0}});
       },
       {"ページ 3（VTS 1 音声メニュー 1/1）：メニュー：このメニューはどのボタンからも First Play からも開けません."}},
      {"overlapping buttons",
       [](Project& p) { p.pages[kTop].menuButtons.gapY = -20; },
       {"ページ 1（タイトルメニュー 1/1）：メニューボタン 2：メニューボタン 1 と重なっています. "
        "プレーヤーではどちらのボタンを選んでいるかが曖昧になります."}},
      {"a label outside the frame",
       [](Project& p) { p.pages[kTop].labelX[0] = 700; },
       {"ページ 1（タイトルメニュー 1/1）：ラベル 1：画面（720×480）からはみ出しています."}},
      {"a label in the TV border",
       [](Project& p) { p.pages[kTop].labelY[0] = 5; },
       {"ページ 1（タイトルメニュー 1/1）：ラベル 1：TVの不可視領域（上下 20 ドット, 左右 30 "
        "ドット）にかかっています."}},
      {"a text taller than its box",
       [](Project& p) { SetFieldText(p.slotText[MenuButtonSlot(p, kTop, 0)], "A//B//C"); },
       {"ページ 1（タイトルメニュー 1/1）：メニューボタン 1：文字列が枠の高さに収まりません（文字列 60 ドット, 枠 32 "
        "ドット）."}},
      {"no JPEG module",
       [](Project&) {},
       {"プロジェクト：JPEGモジュール：ビルドは次のメッセージで止まります: "
        "bl_ext.soが見つかりません（またはロードできません）."},
       false,
       "/nowhere/bl_ext.so"},
      {"a missing background picture",
       [](Project& p) { test::SetBackgroundPicture(p, kRoot, "Z:\\nowhere\\back.bmp"); },
       {"ページ 2（VTS 1 ルートメニュー 1/1）：背景：ビルドは次のメッセージで止まります: "
        "入力ファイルが見つかりません. メニュー画面No.：2 ファイル名：Z:\\nowhere\\back.bmp"}},
      {"a missing label picture",
       [](Project& p) {
         p.pages[kTop].labelBackColour[0] = static_cast<int32_t>(kUsePictureFlag);
         SetFieldText(p.slotPath[LabelSlot(p, kTop, 0)], "Z:\\nowhere\\label.bmp");
       },
       {"ページ 1（タイトルメニュー 1/1）：ラベル 1："
        "ラベルの画像が読めないため表示されません（入力ファイルが見つかりません.）."}},
      {"a subpicture over 64,000 bytes",
       FillWithStrokes,
       {"ページ 2（VTS 1 ルートメニュー 1/1）：ページ：ボタンのハイライトの副映像が 88504 バイトになり, 64,000 "
        "バイトを超えます. ビルドは次のメッセージで止まります: ハイライトパターンが作成できません. "
        "メニューボタンの数を減らすか、ハイライト指定を『矩形領域』に設定してください."}},
      {"a title-set menu of a title its title set lacks",
       [](Project& p) { SetCommand(p, kTop, kMenuSlotBase + 0, RootMenu, 0, 1); },
       {"ページ 1（タイトルメニュー 1/1）：メニューボタン 1：VTS内タイトル 2 は VTS 1 にありません（VTSのタイトルは 1 "
        "つです）. メニューは開きますが, ほかのオーサリングソフトがこのディスクを読めないことがあります."}},
      {"more than 99 chapters",
       [](Project& p) {
         p.mainFeatureLength = 110;
         p.chapterInterval = 1;
       },
       {"プロジェクト：本編：本編は 110 チャプターになります. DVD のタイトルは 99 チャプターまでのため, 100 "
        "番目からのチャプターは 99 番目のチャプターに含まれます."}},
      {"a title count above the titles built",
       [](Project& p) {
         p.titleCount = 3;
         AppendPage(p, TitleSet, 1, KindRoot, {{RootMenu, 0}});
       },
       {"プロジェクト：本編：タイトル数 3 はディスクのタイトル数 2 より多いため, タイトル 2 の次はタイトル 1 "
        "になります."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto project = CleanProject();
    c.change(*project);
    const std::vector<CheckFinding> findings = WithoutSelfLinks(Check(*project, c.jpegModule));
    EXPECT_EQ(Lines(findings), c.lines);
    for (const CheckFinding& f : findings) EXPECT_EQ(f.changesButton, c.changesButton) << FindingLine(f);
  }
}

// What the check says stops the build does stop it, with the message the
// finding quotes.
TEST_F(DiscCheck, TheBuildStopsWhereTheCheckSaysItWill) {
  auto project = CleanProject();
  FillWithStrokes(*project);
  const std::vector<CheckFinding> findings = WithoutSelfLinks(Check(*project));
  ASSERT_EQ(findings.size(), 1u);
  const test::DriverRun run = test::BuildInProcess(*project, {test::ZDrive(dir_ / "out"), dir_.path()});
  EXPECT_EQ(run.outcome, BuildOutcome::Failed);
  std::string message = run.LastText();
  for (std::size_t at; (at = message.find('\n')) != std::string::npos;) message.replace(at, 1, " ");
  EXPECT_NE(message, "");
  EXPECT_NE(findings[0].text.find("ビルドは次のメッセージで止まります: " + message), std::string::npos)
      << findings[0].text << "\n"
      << message;
}

// A main-feature picture of the input folder that cannot be read stops the
// build; the check lists the pictures as the build does and says so.
TEST_F(DiscCheck, AnUnreadableMainFeaturePictureIsReported) {
  auto project = CleanProject();
  std::filesystem::create_directory(dir_ / "input");
  test::WriteFile(dir_ / "input/A.BMP", std::string(200, 'x'));
  SetFieldText(project->inputFolder, test::ZDrive(dir_ / "input"));
  project->mainFeatureSource = static_cast<int32_t>(0x80000000u);
  const std::vector<CheckFinding> findings = WithoutSelfLinks(Check(*project));
  ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "" : FindingLine(findings[0]));
  EXPECT_EQ(findings[0].kind, FindingKind::MainFeaturePictureUnreadable);
  EXPECT_FALSE(findings[0].changesButton);
  const std::string picture = test::ZDrive(dir_ / "input/A.BMP");
  EXPECT_EQ(FindingLine(findings[0]),
            "プロジェクト：本編：ビルドは次のメッセージで止まります: "
            "入力ファイルの内容が異常です（BMP形式ではありません）（本編作成時）. ファイル名：" +
                picture);
  const test::DriverRun run = test::BuildInProcess(*project, {test::ZDrive(dir_ / "out"), dir_.path()});
  EXPECT_EQ(run.LastText(),
            "入力ファイルの内容が異常です（BMP形式ではありません）（本編作成時）.\nファイル名：" + picture);
}

// What the question before a build lists: the findings of changed buttons,
// the same as the whole check gives, without its other findings.
TEST_F(DiscCheck, TheButtonsOnlyCheckGivesTheChangedButtonsOfTheWholeOne) {
  auto project = CleanProject();
  SetCommand(*project, kTop, kMenuSlotBase + 1, PlayTitle, 4);
  SetTyped(*project, kRoot, kMenuSlotBase + 0, {0x30, 0x06, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00});
  project->pages[kTop].labelX[0] = 700;
  test::SetBackgroundPicture(*project, kRoot, "Z:\\nowhere\\back.bmp");
  std::vector<std::string> changed;
  for (const CheckFinding& f : Check(*project))
    if (f.changesButton) changed.push_back(FindingLine(f));
  ASSERT_EQ(changed.size(), 2u);
  std::optional<HostContext> host = HostContext::Create(dir_.path());
  ASSERT_TRUE(host);
  CheckOptions buttons;
  buttons.changedButtonsOnly = true;
  EXPECT_EQ(Lines(CheckProject(*project, *host, buttons)), changed);
}

// The findings say where they are for a window that lists them.
TEST_F(DiscCheck, AFindingNamesItsPageAndItem) {
  auto project = CleanProject();
  SetCommand(*project, kRoot, kLinkSlotBase + 0, PlayVtsChapter, 0, 7);
  const std::vector<CheckFinding> findings = WithoutSelfLinks(Check(*project));
  ASSERT_EQ(findings.size(), 1u);
  const CheckFinding& f = findings[0];
  EXPECT_EQ(f.page, kRoot);
  EXPECT_EQ(f.domain, TitleSet);
  EXPECT_EQ(f.titleSet, 1);
  EXPECT_EQ(f.menuKind, KindRoot);
  EXPECT_EQ(f.pageInMenu, 1);
  EXPECT_EQ(f.menuPages, 1);
  EXPECT_EQ(f.item, FindingItem::LinkButton);
  EXPECT_EQ(f.index, 0);
  EXPECT_EQ(f.kind, FindingKind::MissingTarget);
  EXPECT_TRUE(f.changesButton);
  EXPECT_EQ(f.text, "飛び先（VTS内タイトル 1 のチャプター 8）はディスクにありません. ボタンはこのページに留まります.");
}

// `brambling check`: no output and 0 for a clean project; one line per
// finding and 1; with --json one object with the list.
TEST_F(DiscCheck, TheCommandPrintsTheLinesAndTheJsonObject) {
  auto Quoted = test::ShellQuote;
  auto run = [&](const std::string& arguments) {
    return test::RunCommand(Quoted(BRAMBLING_EXE) + " check " + arguments + " --home " + Quoted(dir_ / "home"));
  };
  auto clean = CleanProject();
  DropLinkButtons(*clean);
  ASSERT_EQ(WriteProjectFile(*clean, dir_ / "clean.prj"), 0);
  const test::CommandResult none = run(Quoted(dir_ / "clean.prj"));
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(none.out, "");

  auto flawed = CleanProject();
  SetCommand(*flawed, kTop, kMenuSlotBase + 1, PlayTitle, 4);
  flawed->pages[kTop].labelX[0] = 700;
  DropLinkButtons(*flawed);
  ASSERT_EQ(WriteProjectFile(*flawed, dir_ / "flawed.prj"), 0);
  const std::string lines =
      "ページ 1（タイトルメニュー 1/1）：メニューボタン 2：飛び先（タイトル 5）はディスクにありません. "
      "ボタンはこのページに留まります.\n"
      "ページ 1（タイトルメニュー 1/1）：ラベル 1：画面（720×480）からはみ出しています.\n";
  const test::CommandResult some = run(Quoted(dir_ / "flawed.prj"));
  EXPECT_EQ(some.exitCode, 1) << some.err;
  EXPECT_EQ(some.out, lines);

  const test::CommandResult json = run(Quoted(dir_ / "flawed.prj") + " --json");
  EXPECT_EQ(json.exitCode, 1) << json.err;
  const nlohmann::json out = nlohmann::json::parse(json.out);
  ASSERT_EQ(out["count"], 2);
  ASSERT_EQ(out["findings"].size(), 2u);
  const nlohmann::json& first = out["findings"][0];
  EXPECT_EQ(first["kind"], "missingTarget");
  EXPECT_EQ(first["changesButton"], true);
  EXPECT_EQ(first["page"], 1);
  EXPECT_EQ(first["vts"], 0);
  EXPECT_EQ(first["item"], "メニューボタン 2");
  EXPECT_EQ(first["text"], "飛び先（タイトル 5）はディスクにありません. ボタンはこのページに留まります.");
  EXPECT_EQ(out["findings"][1]["kind"], "outsideFrame");
  EXPECT_EQ(out["findings"][1]["changesButton"], false);

  const test::CommandResult missing = run(Quoted(dir_ / "nowhere.prj"));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err, "");
}

// The words of a finding's page and item, as the window, the build's
// question and `brambling check` show them.
TEST(CheckWords, NamePagesAndItemsInTheProgramsLanguage) {
  EXPECT_EQ(CheckPageWords(0, TitleMenu, 0, KindRoot, 1, 2), "ページ 1（タイトルメニュー 1/2）");
  EXPECT_EQ(CheckPageWords(11, TitleSet, 99, KindAngle, 3, 3), "ページ 12（VTS 99 アングルメニュー 3/3）");
  EXPECT_EQ(CheckPageWords(4, TitleSet, 2, 9, 1, 1), "ページ 5（VTS 2 種類不明のメニュー 1/1）");
  const std::pair<std::string, const char*> words[] = {
      {CheckLabelWords(2), "ラベル 3"},
      {CheckMenuButtonWords(0), "メニューボタン 1"},
      {CheckLinkButtonWords(1), "リンクボタン 2"},
      {CheckTitleEndWords(2), "タイトル 2 の再生後"},
      {CheckFilmWords(3), "VTS 3 の映像"},
  };
  for (const auto& [made, wanted] : words) EXPECT_EQ(made, wanted);
  CheckFinding whole;
  whole.item = FindingItem::MainFeature;
  whole.text = "t";
  EXPECT_EQ(FindingLine(whole), "プロジェクト：本編：t");
}

}  // namespace
}  // namespace brambling

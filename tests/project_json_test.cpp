// The project's text form: a round trip gives every byte back, a text
// written by hand takes the defaults of what it leaves out, and every kind
// of mistake is refused with its place in the text and changes nothing.
#include "project_text/project_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "base/sjis.h"
#include "edit/page_operations.h"
#include "model/example_project.h"
#include "model/page_store.h"
#include "model/project.h"
#include "model/project_fields.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/recorders.h"
#include "support/render_fixtures.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// count copies of item, separated by commas.
std::string Items(int count, const std::string& item = "{}") {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + item;
  return list;
}

std::string BodyOf(const Project& p) { return std::string(reinterpret_cast<const char*>(&p), kProjectSize); }

// The first field in which two projects differ, for a readable failure.
std::string FirstDifference(const Project& a, const Project& b) {
  const std::string x = BodyOf(a), y = BodyOf(b);
  for (std::size_t i = 0; i < kProjectSize; ++i)
    if (x[i] != y[i]) {
      const ProjectField& f = ProjectFieldAt(i);
      return f.name + " + " + std::to_string(i - f.offset);
    }
  return "";
}

class ProjectJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp / "home");
    fs::create_directories(temp / "home/text");
    drives = DriveMap::Load(temp / "home", temp.slash());
  }

  // The text lies in C:\text\.
  ProjectJsonPlace Place() const { return {drives, temp.slash() + "home/text/"}; }
  ProjectImportDefaults Defaults() const { return {"C:\\BRAMBLING\\", "C:\\out.prj"}; }

  ProjectImportResult Import(const std::string& text, Project& into) const {
    return ImportProjectJson(text, Place(), Defaults(), into);
  }

  // Export, import, compare every byte.
  void ExpectRoundTrip(const Project& original, int fileVersion = 0x141) {
    ProjectExportOptions options;
    options.fileVersion = fileVersion;
    const std::string text = ExportProjectJson(original, Place(), options);
    auto back = NewZeroedProject();
    std::memset(static_cast<void*>(back.get()), 0x5A, kProjectSize);
    const ProjectImportResult result = Import(text, *back);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.fileVersion, fileVersion);
    EXPECT_EQ(FirstDifference(original, *back), "");
  }

  TempFolder temp;
  DriveMap drives;
};

// --- Projects -------------------------------------------------------------

std::unique_ptr<Project> ExampleProject(const std::string& backgroundDos) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\BRAMBLING\\");
  ApplyMainWindowResets(*p);
  EXPECT_EQ(MakeExampleProject(*p), 0);
  UseExampleBackground(*p, backgroundDos);
  SetFieldText(p->projectPath, "C:\\text\\example.prj");
  return p;
}

// As a file from another program holds it: version 0x130, paths on drives
// the map does not have, a font name that fills its field.
std::unique_ptr<Project> OtherProgramsProject() {
  auto p = NewZeroedProject();
  p->menuAspect[0] = 3;
  p->menuAspect[5] = 3;
  p->mainFeatureAspect = 3;
  p->mainFeatureLength = 20;
  p->firstPlaySetting = 0x03000502;
  p->brightness = -5;
  SetFieldText(p->inputFolder, "D:\\PICS\\");
  SetFieldText(p->outputFolder, "D:\\\x8f\x6f\x97\xcd\\");  // D:\出力\ .
  SetFieldText(p->projectPath, "E:\\old\\disc.prj");
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  InsertPage(*p, 1, TitleSet, 2, KindChapter);
  InsertPage(*p, 2, TitleSet, 2, KindChapter);
  InsertPage(*p, 3, TitleSet, 4, KindSubtitle);
  p->pages[0].firstPlay = static_cast<int32_t>(0x80000001u);
  SetFieldText(p->slotText[0], "\x91\xe8\x96\xbc");  // 題名
  p->fontCount = 5;
  std::memset(p->fontNames[4], 'A', kFontNameSize);
  return p;
}

// What the editor leaves: pages removed (their records and slots stay past
// the counts), commands compiled by a build, a page copied to the
// clipboard, texts shortened over longer ones, typed codes.
std::unique_ptr<Project> EditedProject() {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\BRAMBLING\\");
  ApplyMainWindowResets(*p);
  for (int i = 0; i < 6; ++i) InsertPage(*p, p->pageCount, TitleSet, i / 2, i % 2 ? KindChapter : KindRoot);
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  SetFieldText(p->slotText[0], "A longer title that the user shortened later");
  SetFieldText(p->slotText[0], "Short");
  SlotCommand& typed = p->slotCommand[MenuButtonSlot(*p, 1, 0)];
  typed = {{0x71, 0x00, 0x00, 0x0F, 0x00, 0x02, 0x00, 0x00}, HexCommand, 0, 0, 0};
  p->slotCommand[MenuButtonSlot(*p, 2, 0)] = {{}, SelectSubtitle, 32, 7, 0};
  p->slotCommand[LinkButtonSlot(*p, 3, 0)] = {{}, PageOrPgc, ChosenPage, 9, 0};
  p->slotCommand[LinkButtonSlot(*p, 3, 1)] = {{}, PageOrPgc, ChosenPgc, 127, 0};
  p->pages[2].labelCount = 3;
  p->pages[2].labelBackColour[1] = static_cast<int32_t>(0x80123456u);
  SetFieldText(p->slotPath[LabelSlot(*p, 2, 1)], "C:\\text\\pics\\logo.bmp");
  SetFieldText(p->pages[4].backgroundPath, "C:\\elsewhere\\bg.jpg");
  p->pages[4].background = static_cast<int32_t>(0x80FFFFFFu);
  p->pages[1].menuButtons.selectColour = 0x01C0C0E0;
  p->clipboardFull = 1;
  p->clipboardPage = p->pages[2];
  for (int s = 0; s < kClipboardSlots; ++s) {
    std::memcpy(p->clipboardText[s], p->slotText[FirstSlotOf(*p, 2) + s], kTextSize);
    p->clipboardCommand[s] = p->slotCommand[FirstSlotOf(*p, 2) + s];
  }
  RemovePage(*p, 5);
  RemovePage(*p, 3);
  CompileButtonCommands(*p);
  return p;
}

// Through the editor's own page operations: new pages, a page copied and
// pasted into another menu, a page deleted, First Play with its time.
std::unique_ptr<Project> EditorProject() {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\BRAMBLING\\");
  ApplyMainWindowResets(*p);
  test::RecordingSink yes(MessageAnswer::Yes);
  const MenuIdentity title{TitleMenu, 0, KindRoot};
  const MenuIdentity chapters{TitleSet, 1, KindChapter};
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  InsertPage(*p, 1, TitleSet, 1, KindChapter);
  EXPECT_TRUE(NewPage(*p, title, 0, yes).keep);
  EXPECT_TRUE(NewPage(*p, chapters, 2, yes).keep);
  SetFieldText(p->slotText[FirstSlotOf(*p, 1)], "Page two of the title menu, named at length");
  EXPECT_TRUE(CopyPageToClipboard(*p, 1, yes));
  EXPECT_TRUE(PastePage(*p, chapters, 3, true, yes).keep);
  EXPECT_TRUE(DeletePage(*p, title, 0, false, yes).keep);
  SetFirstPlay(*p, 0, true);
  SetDisplayTime(*p, 0, 9);
  return p;
}

// Random bytes everywhere, with the counts a project file must keep.
std::unique_ptr<Project> RandomProject(unsigned seed) {
  auto p = NewZeroedProject();
  std::mt19937 random(seed);
  auto* words = reinterpret_cast<uint32_t*>(p.get());
  for (std::size_t i = 0; i < kProjectSize / 4; ++i) words[i] = static_cast<uint32_t>(random());
  auto counts = [&](MenuPage& page) {
    page.labelCount = static_cast<int32_t>(random() % 17);
    page.linkButtonCount = static_cast<int32_t>(random() % 5);
    page.menuButtonCount = static_cast<int32_t>(random() % (37 - page.linkButtonCount));
  };
  p->pageCount = static_cast<int32_t>(random() % 60);
  for (int i = 0; i < p->pageCount; ++i) counts(p->pages[i]);
  p->fontCount = static_cast<int32_t>(random() % 17);
  p->clipboardFull = seed % 2 ? static_cast<int32_t>(random()) : 0;
  counts(p->clipboardPage);
  return p;
}

// Values the reader accepts that no editor writes.
std::unique_ptr<Project> HostileProject() {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\BRAMBLING\\");
  for (int i = 0; i < 4; ++i) InsertPage(*p, i, TitleSet, 0, KindRoot);
  p->pages[0].domain = 7;
  p->pages[1].vtsIndex = -3;
  p->pages[2].kind = 99;
  p->pages[3].vtsIndex = 1000;
  p->pages[3].firstPlay = 0x7FFFFFFF;
  p->pages[3].menuButtonCount = 0;
  p->pages[3].linkButtonCount = 0;
  p->pages[3].labelCount = 16;
  p->pages[0].menuButtons.forcedSelect = 300;
  p->pages[0].menuButtons.decoration = static_cast<int32_t>(0xFFFFFFFFu);
  p->pages[0].labelStyle[0] = -1;
  p->pages[0].labelBackTransparency[0] = 99;
  p->pages[0].blind = 5;
  p->slotCommand[20] = {{1, 2, 3, 4, 5, 6, 7, 8}, 200, 77, 88, 9};
  p->slotCommand[16] = {{}, PageOrPgc, 9, 200, 0};
  p->slotCommand[17] = {{}, PlayTitle, 250, 3, 0};
  p->slotCommand[41] = {{}, SelectAudio, 200, 200, 0};
  p->slotFontSize[16] = 255;
  SetFieldText(p->slotText[1], "\x81");              // a lead byte alone
  SetFieldText(p->slotText[2], "\x87\x40\xed\x40");  // NEC and IBM extensions
  SetFieldText(p->slotPath[0], "not a path");
  SetFieldText(p->inputFolder, "C:\\a\\..\\b\\.\\c\\");  // not in its simplest form
  SetFieldText(p->outputFolder, "c:\\lower\\case\\");
  p->sourceListMode = 42;
  p->pictureQuality = -1;
  p->qualityTendency = 9;
  p->mainFeatureLength = 0;
  p->chapterInterval = 1000;
  p->firstPlaySetting = -1;
  p->mainFeatureSource = 0x7F123456;
  p->overscanMargin = -20;
  p->strictBitLimit = 2;
  p->brightness = 99;
  p->menuAspect[99] = 17;
  p->vtsScroll = -1;
  p->fontCount = 0;
  p->reserved8 = 1;
  p->bodyEndMark = -1;
  p->clipboardFull = 2;
  p->clipboardPage = p->pages[0];
  p->clipboardPage.menuButtonCount = 36;
  p->clipboardPage.linkButtonCount = 0;
  std::memset(p->clipboardText, 'z', sizeof p->clipboardText);
  return p;
}

TEST_F(ProjectJsonTest, RoundTripGivesEveryByteBack) {
  fs::create_directories(temp / "home/text/pics");
  struct Case {
    const char* why;
    std::function<std::unique_ptr<Project>()> make;
    int fileVersion;
  } cases[] = {
      {"empty body", [] { return NewZeroedProject(); }, 0x141},
      {"example, picture beside the text", [] { return ExampleProject("C:\\text\\example_title.bmp"); }, 0x141},
      {"example, picture elsewhere", [] { return ExampleProject("C:\\pictures\\example_title.bmp"); }, 0x141},
      {"another program's file", OtherProgramsProject, 0x130},
      {"edited, built and saved", EditedProject, 0x141},
      {"hostile but accepted", HostileProject, 0x120},
      {"made by the editor's page operations", EditorProject, 0x141},
      {"the renderer tests' page",
       [] {
         auto p = NewZeroedProject();
         test::SetUpRenderProject(*p);
         return p;
       },
       0x141},
      {"the build tests' disc",
       [] {
         auto p = test::NewDriverProject(4, 2);
         test::AppendPage(*p, TitleMenu, 0, KindRoot, {{PlayTitle, 1}, {RootMenu, 0, 0}});
         test::AppendPage(*p, TitleSet, 0, KindRoot, {{SelectAudio, 1, 2}, {PageOrPgc, ChosenPgc, 3}});
         test::SetBackgroundPicture(*p, 1, "C:\\text\\bg.bmp");
         return p;
       },
       0x141},
      {"full slot store",
       [] {
         auto p = NewZeroedProject();
         for (int i = 0; i < kMaxPages; ++i) {
           InsertPage(*p, i, TitleMenu, 0, KindRoot);
           p->pages[i].menuButtonCount = 8;
         }
         return p;
       },
       0x121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRoundTrip(*c.make(), c.fileVersion);
  }
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("random bytes, seed " + std::to_string(seed));
    ExpectRoundTrip(*RandomProject(seed));
  }
}

TEST_F(ProjectJsonTest, FieldsSayWhatTheyMean) {
  const auto p = ExampleProject("C:\\text\\example_title.bmp");
  const nlohmann::json j = nlohmann::json::parse(ExportProjectJson(*p, Place()));
  EXPECT_EQ(j["version"], kProjectJsonVersion);
  EXPECT_EQ(j["projectPath"], "example.prj") << "relative to the text's folder";
  EXPECT_EQ(j["settings"]["outputFolder"], temp / "home/VIDEO_TS/") << "C: is the home folder";
  EXPECT_EQ(j["settings"]["mainFeatureLength"], 20);
  EXPECT_EQ(j["fonts"][1], "ＭＳ ゴシック");
  ASSERT_EQ(j["menus"].size(), 5u);
  const nlohmann::json& title = j["menus"][0];
  EXPECT_EQ(title["menu"], "title");
  EXPECT_FALSE(title.contains("vts"));
  const nlohmann::json& page = title["pages"][0];
  EXPECT_EQ(page["backgroundPicture"], "example_title.bmp");
  EXPECT_EQ(page["useBackgroundPicture"], true);
  EXPECT_EQ(page["labels"][0]["text"], "ブランブリング サンプル");
  EXPECT_EQ(page["buttons"][3]["command"], nlohmann::json::parse(R"({"category": "RootMenu", "vts": 2, "title": 1})"));
  EXPECT_EQ(page["linkButtons"][1]["command"], nlohmann::json::parse(R"({"category": "PageOrPgc", "step": "next"})"));
  EXPECT_EQ(page["buttonStyle"]["forcedSelect"], "firstMenuButton");
  EXPECT_EQ(j["menus"][4]["menu"], "chapter");
  EXPECT_EQ(j["menus"][4]["vts"], 2);
  // Command bytes are written only for typed codes.
  const std::string text = j.dump();
  EXPECT_EQ(text.find("\"code\""), std::string::npos);
  EXPECT_EQ(j["compiledCommands"], false);

  const nlohmann::json edited = nlohmann::json::parse(ExportProjectJson(*EditedProject(), Place()));
  EXPECT_EQ(edited["compiledCommands"], true) << "a built project's bytes are the build's";
  EXPECT_EQ(edited["menus"][1]["pages"][0]["buttons"][0]["command"],
            nlohmann::json::parse(R"({"category": "HexCommand", "code": "71 00 00 0F 00 02 00 00"})"));
  const nlohmann::json& chapters = edited["menus"][2]["pages"][0];
  EXPECT_EQ(chapters["buttons"][0]["command"],
            nlohmann::json::parse(R"({"category": "SelectSubtitle", "subtitle": 32, "pgc": 7})"));
  EXPECT_EQ(chapters["labels"][1]["picture"], "pics/logo.bmp");
  EXPECT_EQ(chapters["labels"][1]["showPicture"], true);
  EXPECT_EQ(chapters["labels"][1]["backColour"], "#123456");
  EXPECT_EQ(edited["menus"][1]["pages"][0]["buttonStyle"]["highlight"], "text");
  EXPECT_EQ(edited["clipboard"]["full"], true);

  // Without the bytes no field describes, the fields alone come back.
  ProjectExportOptions fieldsOnly;
  fieldsOnly.fieldsOnly = true;
  const std::string fields = ExportProjectJson(*EditedProject(), Place(), fieldsOnly);
  EXPECT_FALSE(nlohmann::json::parse(fields).contains("extraBytes"));
  auto imported = NewZeroedProject();
  ASSERT_TRUE(Import(fields, *imported).ok);
  EXPECT_EQ(ExportProjectJson(*imported, Place(), fieldsOnly), fields) << "the same text again";
}

TEST_F(ProjectJsonTest, WhatTheTextLeavesOutTakesTheNewProjectsValue) {
  // An empty text: a fresh start with no preferences, the project's path the
  // file being written.
  auto fresh = NewZeroedProject();
  ApplyStartupDefaults(*fresh, "C:\\BRAMBLING\\");
  ApplyMainWindowResets(*fresh);
  SetFieldText(fresh->projectPath, "C:\\out.prj");
  auto got = NewZeroedProject();
  ASSERT_TRUE(Import("{}", *got).ok);
  EXPECT_EQ(FirstDifference(*fresh, *got), "");

  // A menu without pages gets one new page; a page that names only some of
  // its items keeps a new page's values for the rest.
  InsertPage(*fresh, 0, TitleSet, 2, KindAudio);
  InsertPage(*fresh, 1, TitleSet, 2, KindAudio);
  fresh->pages[1].menuButtonCount = 2;
  SetFieldText(fresh->slotText[FirstSlotOf(*fresh, 1) + kMenuSlotBase + 1], "Two");
  fresh->overscanMargin = 10;
  fresh->overscanMarginX = 15;
  const ProjectImportResult r = Import(R"({
    "settings": {"overscanMargin": 10},
    "menus": [{"menu": "audio", "vts": 3}, {"menu": "audio", "vts": 3, "pages": [{"buttons": [{}, {"name": "Two"}]}]}]
  })",
                                       *got);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(FirstDifference(*fresh, *got), "");
  EXPECT_EQ(got->pages[0].menuButtons.forcedSelect, 0) << "an audio menu's new page";
  EXPECT_EQ(got->slotCommand[kMenuSlotBase].category, SelectAudio);
}

TEST_F(ProjectJsonTest, MistakesNameTheirPlaceAndChangeNothing) {
  const std::string page = R"("menus": [{"menu": "root", "vts": 1, "pages": [)";
  struct Case {
    const char* why;
    std::string text;
    std::string error;  // the start of the message
  } cases[] = {
      {"not JSON", "{\"menus\": [}", "parse error at line 1, column 12"},
      {"number beyond a double", "{\"vtsScroll\":\n 1E400}",
       "parse error at line 2, column 6: number overflow parsing '1E400'"},
      {"negative number beyond a double", "[-1e999]", "parse error at line 1, column 7: number overflow"},
      {"nothing at all", "", "parse error at line 1, column 1: syntax error"},
      {"unknown field", R"({"menu": []})", "menu: unknown field"},
      {"unknown field deep down",
       "{" + page + R"({"buttons": [{"command": {"category": "PlayTitle", "chapter": 2}}]}]}]})",
       "menus[0].pages[0].buttons[0].command.chapter: unknown field"},
      {"wrong type", "{" + page + R"({"labels": [{"x": "12"}]}]}]})",
       "menus[0].pages[0].labels[0].x: expected a whole number, found a string"},
      {"number out of range", R"({"settings": {"brightness": 40}})", "settings.brightness: 40 is outside -32..32"},
      {"fraction for a number", R"({"vtsScroll": 1.5})", "vtsScroll: expected a whole number 0..94, found a fraction"},
      {"unknown name",
       R"({"menus": [{}, {}, {"menu": "chapter", "vts": 2, "pages": [{"buttons": [{}, {}, {}, {}, {}, {"command": {"category": "PlayTitel"}}]}]}]})",
       "menus[2].pages[0].buttons[5].command.category: unknown value \"PlayTitel\""},
      {"parameter out of its list",
       "{" + page + R"({"buttons": [{"command": {"category": "SelectAngle", "angle": 10}}]}]}]})",
       "menus[0].pages[0].buttons[0].command.angle: 10 is outside 1..9"},
      {"bad colour", "{" + page + R"({"backgroundColour": "red"}]}]})",
       "menus[0].pages[0].backgroundColour: expected a colour \"#RRGGBB\""},
      {"bad typed code", "{" + page + R"({"buttons": [{"command": {"category": "HexCommand", "code": "30 02"}}]}]}]})",
       "menus[0].pages[0].buttons[0].command.code: expected 8 bytes in hexadecimal"},
      {"text code page 932 cannot hold", "{" + page + R"({"labels": [{"text": "😀"}]}]}]})",
       "menus[0].pages[0].labels[0].text: holds a character code page 932 has no place for"},
      {"text too long", "{" + page + R"({"labels": [{"text": ")" + std::string(512, 'x') + R"("}]}]}]})",
       "menus[0].pages[0].labels[0].text: is 512 bytes in code page 932; the field holds 511"},
      {"path with no DOS name", R"({"settings": {"inputFolder": "pictures/😀/"}})",
       "settings.inputFolder: \"pictures/😀/\" has no DOS name"},
      {"seventeen labels", "{" + page + R"({"labels": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]}]}]})",
       "menus[0].pages[0].labels: a page holds at most 16 labels"},
      {"menu and link buttons above 36",
       "{" + page + R"({"buttons": [)" + Items(33) + R"(], "linkButtons": [)" + Items(4) + "]}]}]}",
       "menus[0].pages[0]: a page holds at most 36 buttons"},
      {"more than 128 pages", R"({"menus": [{"pages": [)" + Items(129, R"({"buttons": []})") + "]}]}",
       "menus[0].pages[128]: a project holds at most 128 pages"},
      {"more than 3,584 slots", R"({"menus": [{"pages": [)" + Items(80, R"({"buttons": [)" + Items(30) + "]}") + "]}]}",
       "menus[0].pages[71].buttons: the pages need more than 3,584 item slots"},
      {"title menu of a title set", R"({"menus": [{"menu": "title", "vts": 2}]})",
       "menus[0].vts: the title menu belongs to no title set"},
      {"a newer version", R"({"version": 2})", "version: version 2 is newer than this program reads (1)"},
      {"a file version not read", R"({"fileVersion": "0150"})", "fileVersion: expected \"0141\""},
      {"clipboard button without a slot",
       R"({"clipboard": {"page": {"buttons": [)" + Items(32) + R"(, {"name": "x"}]}}})",
       "clipboard.page.buttons[32]: the clipboard keeps the slots of the first 32 menu buttons only"},
      {"extra bytes for no field", R"({"extraBytes": [{"field": "pages[200].domain", "hex": "00"}]})",
       "extraBytes[0].field: no field of the project is called \"pages[200].domain\""},
      {"extra bytes past their field", R"({"extraBytes": [{"field": "pageCount", "at": 2, "hex": "000000"}]})",
       "extraBytes[0].hex: 3 bytes from 2 run past the end of pageCount (4 bytes)"},
      {"extra bytes that break the counts", R"({"extraBytes": [{"field": "pageCount", "hex": "C8"}]})",
       "extraBytes: the bytes break the limits of the counts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto project = NewZeroedProject();
    std::memset(static_cast<void*>(project.get()), 0xA5, kProjectSize);
    const std::string before = BodyOf(*project);
    const ProjectImportResult r = Import(c.text, *project);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << r.error;
    EXPECT_TRUE(BodyOf(*project) == before) << "the project changed";
  }
}

TEST_F(ProjectJsonTest, PathsAreHostPathsRelativeToTheTextsFolder) {
  fs::create_directories(temp / "home/text/Pics");
  test::WriteFile(temp / "home/text/Pics/Bg.bmp", "BM");
  auto p = NewZeroedProject();
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  struct Case {
    const char* stored;  // DOS
    const char* written;
  } cases[] = {
      {"C:\\text\\Pics\\Bg.bmp", "Pics/Bg.bmp"},
      {"C:\\text\\Pics\\", "Pics/"},
      {"C:\\text\\", "./"},
      {"C:\\other\\a.bmp", nullptr},                         // the host path of the home folder
      {"C:\\text\\PICS\\BG.BMP", "C:\\text\\PICS\\BG.BMP"},  // the host names it otherwise: kept as stored
      {"Q:\\nowhere\\a.bmp", "Q:\\nowhere\\a.bmp"},          // no such drive
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetFieldText(p->pages[0].backgroundPath, c.stored);
    const nlohmann::json j = nlohmann::json::parse(ExportProjectJson(*p, Place()));
    const std::string written = j["menus"][0]["pages"][0]["backgroundPicture"];
    EXPECT_EQ(written, c.written ? std::string(c.written) : temp / "home/other/a.bmp");
    ExpectRoundTrip(*p);
  }
}

}  // namespace
}  // namespace brambling

// The real executable on small project files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::CommandResult;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
using test::WriteFile;

CommandResult Brambling(const std::string& arguments, const TempFolder& temp) {
  return RunCommand(ShellQuote(BRAMBLING_EXE) + " " + arguments + " --home " + ShellQuote(temp / "home"));
}

// A project file as another program writes it: nothing but the documented
// layout, byte by byte.
class HandMadeFile {
 public:
  explicit HandMadeFile(const char* magic) : bytes_(16 + 3015764, '\0') {
    bytes_.replace(0, 16, std::string(magic, 16));
  }
  void Word(std::size_t bodyOffset, int64_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[16 + bodyOffset + i] = static_cast<char>(v >> (8 * i));  // little-endian
  }
  void Text(std::size_t bodyOffset, const std::string& text) { bytes_.replace(16 + bodyOffset, text.size(), text); }
  void Page(int index, int domain, int vtsIndex, int kind, int labels, int menuButtons, int linkButtons,
            int64_t firstPlay = 0) {
    const std::size_t page = 2572 + 1216 * static_cast<std::size_t>(index);
    Word(page + 260, 0x102030);  // background
    Word(page + 264, domain);
    Word(page + 268, kind);
    Word(page + 272, firstPlay);
    Word(page + 280, vtsIndex);
    Word(page + 284, labels);
    Word(page + 1056, menuButtons);
    Word(page + 1144, linkButtons);
  }
  static std::size_t SlotText(int slot) { return 158224 + 512 * static_cast<std::size_t>(slot); }
  static std::size_t SlotCommand(int slot) { return 1993232 + 12 * static_cast<std::size_t>(slot); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

HandMadeFile OtherProgramsProject() {
  HandMadeFile f("BRAMBLING0130PRJ");
  f.Word(12 + 4 * 0, 3);  // menuAspect[0]: 16:9
  f.Word(12 + 4 * 5, 3);
  f.Word(412, 3);                                          // mainFeatureAspect
  f.Word(432, 20);                                         // mainFeatureLength
  f.Word(436, 6);                                          // chapterInterval
  f.Word(440, 0x03000502);                                 // firstPlaySetting
  f.Word(472, -5);                                         // brightness
  f.Word(480, 32);                                         // saturation
  f.Text(744, "D:\\PICS\\");                               // inputFolder
  f.Text(1264, "D:\\\x8f\x6f\x97\xcd\\");                  // outputFolder "D:\出力\"
  f.Text(2312, "E:\\old\\disc.prj");                       // projectPath
  f.Page(0, 0, 0, 0, 1, 2, 2, 0x80000001);                 // title menu, First Play page, slots 0..21
  f.Page(1, 1, 2, 1, 1, 0, 2);                             // VTS 3 chapter menu, slots 22..41
  f.Page(2, 1, 2, 1, 1, 0, 2);                             // its second page, slots 42..61
  f.Page(3, 1, 4, 3, 0, 1, 0);                             // VTS 5 subtitle menu, slots 62..82
  f.Word(158220, 4);                                       // pageCount
  f.Text(HandMadeFile::SlotText(0), "\x91\xe8\x96\xbc");   // 題名
  f.Text(HandMadeFile::SlotText(20), "\x8d\xc4\x90\xb6");  // 再生
  f.Text(HandMadeFile::SlotCommand(20), std::string("\x30\x02\x00\x00\x00\x05\x00\x00\x00\x04", 10));
  f.Word(2971668, 5);  // fontCount
  f.Text(2971672 + 128 * 0, "IPAMincho");
  f.Text(2971672 + 128 * 4, std::string(128, 'A'));  // fills its field: no terminator
  return f;
}

TEST(CliInfo, ReportsAProjectWrittenByAnotherProgram) {
  TempFolder temp;
  WriteFile(temp / "other.prj", OtherProgramsProject().bytes());
  CommandResult r = Brambling("info " + ShellQuote(temp / "other.prj") + " --json", temp);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["version"], "0130");
  EXPECT_EQ(j["pageCount"], 4);
  EXPECT_EQ(j["slotsUsed"], 83);
  EXPECT_EQ(j["titleMenuPages"], 1);
  EXPECT_EQ(j["firstPlayPage"], 1);
  EXPECT_EQ(j["projectPath"], "E:\\old\\disc.prj");
  const nlohmann::json menus = nlohmann::json::parse(R"([
    {"domain": 0, "vts": 0, "kind": 0, "pages": 1, "firstPage": 0},
    {"domain": 1, "vts": 3, "kind": 1, "pages": 2, "firstPage": 1},
    {"domain": 1, "vts": 5, "kind": 3, "pages": 1, "firstPage": 3}])");
  EXPECT_EQ(j["menus"], menus);

  const nlohmann::json& s = j["settings"];
  ASSERT_EQ(s["menuAspect"].size(), 100u);
  EXPECT_EQ(s["menuAspect"][0], 3);
  EXPECT_EQ(s["menuAspect"][1], 0);
  EXPECT_EQ(s["menuAspect"][5], 3);
  EXPECT_EQ(s["mainFeatureAspect"], 3);
  EXPECT_EQ(s["mainFeatureLength"], 20);
  EXPECT_EQ(s["chapterInterval"], 6);
  EXPECT_EQ(s["firstPlaySetting"], 0x03000502);
  EXPECT_EQ(s["brightness"], -5);
  EXPECT_EQ(s["saturation"], 32);
  EXPECT_EQ(s["pictureQuality"], 0);
  EXPECT_EQ(s["inputFolder"], "D:\\PICS\\");
  EXPECT_EQ(s["outputFolder"], "D:\\出力\\");
  EXPECT_EQ(s["workOutputFolder"], "");
  for (const char* key :
       {"sourceListMode", "qualityTendency", "playbackPattern", "titleCount", "mainFeatureSource", "overscanMargin",
        "overscanMarginX", "strictBitLimit", "contrast", "lastButtonTextFile", "lastLabelTextFile", "workInputFolder"})
    EXPECT_TRUE(s.contains(key)) << key;

  const nlohmann::json fonts = {"IPAMincho", "", "", "", std::string(128, 'A')};
  EXPECT_EQ(j["fonts"], fonts);

  const nlohmann::json& page0 = j["pages"][0];
  EXPECT_EQ(page0["labels"][0]["text"], "題名");
  EXPECT_EQ(page0["menuButtons"][0]["name"], "再生");
  EXPECT_EQ(page0["menuButtons"][0]["parameter1"], 4);
  EXPECT_EQ(page0["menuButtons"][0]["command"], "30 02 00 00 00 05 00 00");
  EXPECT_EQ(j["pages"][3]["firstSlot"], 62);
}

TEST(CliInfo, SummaryNamesTheMenus) {
  TempFolder temp;
  WriteFile(temp / "other.prj", OtherProgramsProject().bytes());
  CommandResult r = Brambling("info " + ShellQuote(temp / "other.prj"), temp);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* part : {"version 0130", "pages: 4, slots used: 83 of 3584", "First Play page: 1",
                           "VTS 3 chapter menu", "VTS 5 subtitle menu", "\"題名\"", "D:\\出力\\"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

TEST(CliInfo, FailuresPrintTheMessageAndExitOne) {
  HandMadeFile tooManyPages("BRAMBLING0141PRJ");
  tooManyPages.Word(158220, 200);
  HandMadeFile wrongVersion("BRAMBLING0150PRJ");
  HandMadeFile foreign("RIFF....WAVEfmt ");
  // The message as the program shows it, then the file and the system's
  // reason where there is one.
  struct Case {
    const char* why;
    std::string bytes;  // empty: no file
    const char* message;
    const char* reason;  // nullptr: the message is all
  } cases[] = {
      {"missing", "", "プロジェクトファイルが開けません.", "No such file or directory"},
      {"magic only", "BRAMBLING0141PRJ", "プロジェクトの読み込みでエラーが発生しました.",
       "the file ends after 16 bytes"},
      {"short body", "BRAMBLING0141PRJ" + std::string(5000, '\0'), "プロジェクトの読み込みでエラーが発生しました.",
       "the file ends after 5016 bytes"},
      {"foreign", foreign.bytes(), "プロジェクトの形式が異常です.", nullptr},
      {"wrong version", wrongVersion.bytes(),
       "プロジェクトの形式が異常です.\n異なるバージョンのプロジェクトは使用できません.", nullptr},
      {"broken counts", tooManyPages.bytes(), "プロジェクトの形式が異常です.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder temp;
    if (!c.bytes.empty()) WriteFile(temp / "f.prj", c.bytes);
    CommandResult r = Brambling("info " + ShellQuote(temp / "f.prj") + " --json", temp);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, std::string(c.message) + "\n" + (c.reason ? temp / "f.prj" + ": " + c.reason + "\n" : ""));
    EXPECT_EQ(r.out, "");
  }
}

TEST(CliInfo, TitleSetNumbersOfAnyIndexAreReportedWithoutWrapping) {
  // vtsIndex is not one of the counts a loaded file is checked for, so any
  // value reaches the report; VTS n = index + 1 must not wrap around.
  HandMadeFile f("BRAMBLING0141PRJ");
  f.Page(0, 1, 2147483647, 0, 1, 1, 2);
  f.Page(1, 1, -2147483647 - 1, 0, 1, 1, 2);
  f.Word(158220, 2);
  TempFolder temp;
  WriteFile(temp / "f.prj", f.bytes());
  CommandResult r = Brambling("info " + ShellQuote(temp / "f.prj") + " --json", temp);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["menus"][0]["vts"], 2147483648LL);
  EXPECT_EQ(j["menus"][1]["vts"], -2147483647LL);
  CommandResult summary = Brambling("info " + ShellQuote(temp / "f.prj"), temp);
  ASSERT_EQ(summary.exitCode, 0) << summary.err;
  EXPECT_NE(summary.out.find("VTS 2147483648 root menu"), std::string::npos) << summary.out;
}

TEST(CliInfo, UsageErrorsExitTwo) {
  TempFolder temp;
  EXPECT_EQ(Brambling("info", temp).exitCode, 2);
  EXPECT_EQ(Brambling("info a.prj b.prj", temp).exitCode, 2);
  EXPECT_EQ(Brambling("no-such-command", temp).exitCode, 2);
}

TEST(CliMakeExample, WritesTheExampleThatInfoReads) {
  TempFolder temp;
  CommandResult made = Brambling("make-example " + ShellQuote(temp / "example.prj"), temp);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(made.out, "プロジェクトを保存しました.\n");

  CommandResult r = Brambling("info " + ShellQuote(temp / "example.prj") + " --json", temp);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["version"], "0141");
  EXPECT_EQ(j["pageCount"], 8);
  EXPECT_EQ(j["titleMenuPages"], 2);
  EXPECT_EQ(j["firstPlayPage"], nullptr);
  ASSERT_EQ(j["menus"].size(), 5u);
  EXPECT_EQ(j["menus"][4], nlohmann::json::parse(R"({"domain": 1, "vts": 2, "kind": 1, "pages": 2, "firstPage": 6})"));
  EXPECT_EQ(j["settings"]["fonts"][1], "ＭＳ ゴシック");
  EXPECT_EQ(j["pages"][0]["labels"][0]["text"], "ブランブリング サンプル");
  // The file names its own place, through the drive map.
  const std::string path = j["projectPath"];
  EXPECT_EQ(path.substr(1, 2), ":\\");
  EXPECT_EQ(path.substr(path.size() - 12), "\\example.prj");

  CommandResult unwritable = Brambling("make-example " + ShellQuote(temp / "no/such/x.prj"), temp);
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.err,
            "プロジェクトファイルが作成できません.\n" + temp / "no/such/x.prj" + ": No such file or directory\n");
}

}  // namespace
}  // namespace brambling

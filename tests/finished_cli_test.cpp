// The finished disc's commands as a user meets them: `titles` choosing and
// removing films, `info` and `export` showing them, `check` reporting them,
// and `build --finished` refusing what it must and leaving an old disc as it
// was when a run does not finish.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "model/page_store.h"
#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::CommandResult;
using test::ReadText;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

class FinishedCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    films_ = new TempFolder;
    // Two seconds of 29.97 with one audio stream.
    ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=30000/1001:duration=2 "
                         "-f lavfi -i sine=duration=2 -c:v mpeg4 -c:a aac -shortest " +
                         ShellQuote(*films_ / "short.mp4"))
                  .exitCode,
              0);
  }
  static void TearDownTestSuite() { delete films_; }
  void SetUp() override {
    fs::copy_file(*films_ / "short.mp4", temp / "short.mp4");
    ASSERT_EQ(Run("make-example ex.prj").exitCode, 0);
  }
  CommandResult Run(const std::string& arguments) const {
    return RunCommand("cd " + ShellQuote(temp.path()) + " && " + ShellQuote(BRAMBLING_EXE) + " " + arguments +
                      " --home " + ShellQuote(temp / "home"));
  }
  nlohmann::json InfoFilms() const {
    const CommandResult info = Run("info ex.prj --json");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    return nlohmann::json::parse(info.out)["films"];
  }
  // A disc of the example with one film, built into out/VIDEO_TS.
  void BuildFirstDisc() {
    ASSERT_EQ(Run("titles ex.prj --vts 1 --video short.mp4").exitCode, 0);
    const CommandResult built = Run("build ex.prj --finished --output out/VIDEO_TS");
    ASSERT_EQ(built.exitCode, 0) << built.err;
  }
  std::string DiscBytes() const {
    std::string bytes;
    for (const auto& e : fs::directory_iterator(temp / "out/VIDEO_TS"))
      bytes += e.path().filename().string() + ":" + ReadText(e.path().string());
    return bytes;
  }

  static TempFolder* films_;
  TempFolder temp;
};
TempFolder* FinishedCliTest::films_ = nullptr;

TEST_F(FinishedCliTest, TitlesChoosesAFilmWithSortedMarksAndInfoAndExportShowIt) {
  const CommandResult chosen =
      Run("titles ex.prj --vts 2 --video short.mp4 --chapters '0:01.5, 0:00.5,0:01.5' --aspect 16:9");
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_NE(chosen.out.find("duration: 0:00:02"), std::string::npos) << chosen.out;
  EXPECT_NE(chosen.out.find("video: mpeg4 320x240 29.970 fps"), std::string::npos) << chosen.out;
  EXPECT_NE(chosen.out.find("audio 1: aac"), std::string::npos) << chosen.out;
  const nlohmann::json films = InfoFilms();
  ASSERT_EQ(films.size(), 1u);
  EXPECT_EQ(films[0]["vts"], 2);
  EXPECT_EQ(films[0]["video"], temp / "short.mp4");
  EXPECT_NEAR(films[0]["duration"].get<double>(), 2.0, 0.05);
  EXPECT_EQ(films[0]["chapters"], nlohmann::json::parse("[0.0, 0.5, 1.5]"));
  EXPECT_EQ(films[0]["aspect"], "16:9");
  const CommandResult text = Run("info ex.prj");
  EXPECT_NE(text.out.find("title set 2 film: " + temp / "short.mp4"), std::string::npos) << text.out;
  const CommandResult exported = Run("export ex.prj --out ex.json");
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const nlohmann::json j = nlohmann::json::parse(ReadText(temp / "ex.json"));
  EXPECT_EQ(j["films"][0]["video"], "short.mp4");
  EXPECT_EQ(j["films"][0]["chapters"], nlohmann::json::parse("[0, 45000, 135000]"));
  // Imported elsewhere, the films come along beside the new project file.
  fs::create_directories(temp / "text");
  ASSERT_EQ(Run("import ex.json --out text/again.prj").exitCode, 0);
  EXPECT_TRUE(fs::exists(temp / "text/again.prj.films"));
  const nlohmann::json again = nlohmann::json::parse(Run("info text/again.prj --json").out)["films"];
  EXPECT_EQ(again[0]["video"], temp / "short.mp4");
}

TEST_F(FinishedCliTest, TitlesRefusesMistakesAndBadFilmsWithoutChangingAnything) {
  ASSERT_EQ(Run("titles ex.prj --vts 1 --video short.mp4 --every 1").exitCode, 0);
  const std::string sidecar = ReadText(temp / "ex.prj.films");
  const std::string project = ReadText(temp / "ex.prj");
  WriteFile(temp / "broken.mp4", "this is no film");
  const struct {
    const char* arguments;
    int exitCode;
    const char* says;  // in stderr
  } cases[] = {
      {"--vts 1 --video short.mp4 --chapters 0:01 --every 2", 2, "exclude each other"},
      {"--vts 1 --video short.mp4 --chapters 1:5", 2, "no time"},
      {"--vts 1 --video short.mp4 --every 0", 2, "--every"},
      {"--vts 100 --video short.mp4", 2, "--vts"},
      {"--vts 1", 2, "--video"},
      {"--vts 1 --video short.mp4 --aspect 2:1", 2, "--aspect"},
      {"--vts 1 --video missing.mp4", 1, "missing.mp4"},
      {"--vts 1 --video broken.mp4", 1, "broken.mp4"},
      {"--vts 1 --video short.mp4 --chapters 0:01,0:03", 1, "0:00:03.000"},
      {"--vts 1 --video none --chapters 0:01", 2, "none"},
  };
  for (const auto& c : cases) {
    const CommandResult r = Run(std::string("titles ex.prj ") + c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << "\n" << r.err;
    EXPECT_EQ(ReadText(temp / "ex.prj.films"), sidecar) << c.arguments;
  }
  std::string hundred;
  for (int s = 1; s <= 100; ++s)
    hundred += (s > 1 ? "," : "") + std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
  EXPECT_EQ(Run("titles ex.prj --vts 1 --video short.mp4 --chapters " + hundred).exitCode, 2);
  EXPECT_EQ(ReadText(temp / "ex.prj"), project);
}

TEST_F(FinishedCliTest, VideoNoneRemovesTheFilmAndDotSlashNoneIsAFile) {
  ASSERT_EQ(Run("titles ex.prj --vts 3 --video short.mp4").exitCode, 0);
  fs::copy_file(temp / "short.mp4", temp / "none");
  ASSERT_EQ(Run("titles ex.prj --vts 4 --video ./none").exitCode, 0);
  EXPECT_EQ(InfoFilms().size(), 2u);
  const CommandResult removed = Run("titles ex.prj --vts 3 --video none");
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  const nlohmann::json films = InfoFilms();
  ASSERT_EQ(films.size(), 1u);
  EXPECT_EQ(films[0]["video"], temp / "none");
  ASSERT_EQ(Run("titles ex.prj --vts 4 --video none").exitCode, 0);
  EXPECT_FALSE(fs::exists(temp / "ex.prj.films"));
  EXPECT_TRUE(InfoFilms().empty());
}

TEST_F(FinishedCliTest, CheckReportsAFilmThatIsGoneAndADiscThatDoesNotFit) {
  ASSERT_EQ(Run("titles ex.prj --vts 1 --video short.mp4 --chapters 0:01").exitCode, 0);
  const CommandResult fits = Run("check ex.prj --json");
  const nlohmann::json before = nlohmann::json::parse(fits.out);
  for (const auto& f : before["findings"]) EXPECT_NE(f["kind"], "filmUnreadable") << f.dump();
  const CommandResult small = Run("check ex.prj --json --size 4096");
  EXPECT_EQ(small.exitCode, 1);
  EXPECT_NE(small.out.find("\"discDoesNotFit\""), std::string::npos) << small.out;
  fs::remove(temp / "short.mp4");
  const CommandResult gone = Run("check ex.prj");
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_NE(
      gone.out.find("プロジェクト：VTS 1 の映像：映像ファイルが開けないか、デコードできません: " + temp / "short.mp4"),
      std::string::npos)
      << gone.out;
  EXPECT_EQ(Run("check ex.prj --size 12k").exitCode, 2);
}

TEST_F(FinishedCliTest, AnOldDiscIsReplacedOnlyWithYesAndOtherFilesAreRefused) {
  BuildFirstDisc();
  const std::string old = DiscBytes();
  const CommandResult again = Run("build ex.prj --finished --output out/VIDEO_TS");
  EXPECT_EQ(again.exitCode, 3) << again.err;
  EXPECT_NE(again.err.find("--yes"), std::string::npos) << again.err;
  EXPECT_EQ(DiscBytes(), old);
  WriteFile(temp / "out/VIDEO_TS/notes.txt", "mine");
  const CommandResult other = Run("build ex.prj --finished --output out/VIDEO_TS --yes");
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_NE(other.err.find("notes.txt"), std::string::npos) << other.err;
  fs::remove(temp / "out/VIDEO_TS/notes.txt");
  const CommandResult replaced = Run("build ex.prj --finished --output out/VIDEO_TS --yes");
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  // Nothing of the run is left beside the disc.
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(temp / "out")) beside.push_back(e.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"VIDEO_TS"});
}

TEST_F(FinishedCliTest, ABrokenFilmOrCtrlCLeavesTheOldDiscAsItWas) {
  BuildFirstDisc();
  const std::string old = DiscBytes();
  // The film is cut short after it was chosen.
  const std::string bytes = ReadText(temp / "short.mp4");
  WriteFile(temp / "short.mp4", bytes.substr(0, bytes.size() / 3));
  const CommandResult broken = Run("build ex.prj --finished --output out/VIDEO_TS --yes");
  EXPECT_EQ(broken.exitCode, 1) << broken.err;
  EXPECT_NE(broken.err.find("short.mp4"), std::string::npos) << broken.err;
  EXPECT_EQ(DiscBytes(), old);

  // A long film, interrupted while it is encoded: five minutes (a minute
  // made once and repeated by stream copy) on one worker, which no encode
  // ends within the second before the interrupt.
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=60 "
                       "-c:v mpeg4 -q:v 20 " +
                       ShellQuote(temp / "minute.mp4") + " && ffmpeg -nostdin -v error -stream_loop 4 -i " +
                       ShellQuote(temp / "minute.mp4") + " -c copy " + ShellQuote(temp / "long.mp4"))
                .exitCode,
            0);
  ASSERT_EQ(Run("titles ex.prj --vts 1 --video long.mp4").exitCode, 0);
  const CommandResult stopped = RunCommand(
      "cd " + ShellQuote(temp.path()) + " && timeout --preserve-status -s INT 1 " + ShellQuote(BRAMBLING_EXE) +
      " build ex.prj --finished --jobs 1 --output out/VIDEO_TS --yes --home " + ShellQuote(temp / "home"));
  EXPECT_EQ(stopped.exitCode, 130) << stopped.err;
  EXPECT_NE(stopped.err.find("処理を中止しました."), std::string::npos) << stopped.err;
  EXPECT_EQ(DiscBytes(), old);
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(temp / "out")) beside.push_back(e.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"VIDEO_TS"});
}

// The program beside a film helper that encodes every film at 9 Mbit/s
// whatever it is asked: the disc fitted to about 5 Mbit/s comes out larger than
// the size given, and the build says so instead of ending as done. (The
// film is the last title set's: the sets before it leave their room to it.)
TEST_F(FinishedCliTest, ADiscThatComesOutLargerThanItsSizeFails) {
  fs::create_directories(temp / "bin");
  for (const auto& e : fs::directory_iterator(fs::path(BRAMBLING_EXE).parent_path()))
    if (e.path().extension() == ".so" || e.path().filename() == "brambling")
      fs::copy_file(e.path(), temp / "bin" / e.path().filename());
  {
    std::ofstream script(temp / "bin/brambling-film");
    script << "#!/bin/sh\nexec " << ShellQuote(fs::path(BRAMBLING_EXE).parent_path() / "brambling-film")
           << " \"$@\" $([ \"$1\" = encode ] && echo --video-rate 9000000)\n";
  }
  fs::permissions(temp / "bin/brambling-film", fs::perms::owner_all);
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=15 "
                       "-vf noise=alls=40:allf=t -c:v libx264 -preset ultrafast -qp 0 " +
                       ShellQuote(temp / "noise.mp4"))
                .exitCode,
            0);
  const auto run = [&](const std::string& arguments) {
    return RunCommand("cd " + ShellQuote(temp.path()) + " && bin/brambling " + arguments + " --home " +
                      ShellQuote(temp / "home"));
  };
  ASSERT_EQ(run("titles ex.prj --vts 2 --video noise.mp4").exitCode, 0);
  // Room for what the first build wrote but this film, the information files'
  // reserve and 15 s at 5 Mbit/s.
  const CommandResult fitted = run("build ex.prj --finished --output fitted/VIDEO_TS");
  ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
  uint64_t otherBytes = 0;
  for (const auto& e : fs::directory_iterator(temp / "fitted/VIDEO_TS"))
    if (const std::string name = e.path().filename().string();
        name.rfind("VTS_02_", 0) != 0 || name == "VTS_02_0.VOB" || e.path().extension() != ".VOB")
      otherBytes += fs::file_size(e.path());
  const uint64_t sectors = (otherBytes + 4 * 1024 * 1024 + 15 * 5'000'000 / 8) / 2048;
  const CommandResult built =
      run("build ex.prj --finished --output out/VIDEO_TS --size " + std::to_string(sectors * 2048));
  EXPECT_EQ(built.exitCode, 1) << built.err;
  EXPECT_NE(built.err.find("ディスクに収まりません."), std::string::npos) << built.err;
  EXPECT_NE(built.err.find("sectors; it holds " + std::to_string(sectors)), std::string::npos) << built.err;
  EXPECT_FALSE(fs::exists(temp / "out/VIDEO_TS")) << "nothing is put in place";
}

TEST_F(FinishedCliTest, AnImageAloneLeavesNoFolder) {
  ASSERT_EQ(Run("titles ex.prj --vts 1 --video short.mp4").exitCode, 0);
  const CommandResult built = Run("build ex.prj --finished --iso disc.iso");
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_TRUE(fs::exists(temp / "disc.iso"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(temp.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"disc.iso", "ex.prj", "ex.prj.films", "example_title.bmp", "home", "short.mp4"}));
  const CommandResult listed = RunCommand("isoinfo -f -i " + ShellQuote(temp / "disc.iso"));
  EXPECT_NE(listed.out.find("/VIDEO_TS/VTS_01_1.VOB;1"), std::string::npos) << listed.out;
  // Options of the finished disc only go with --finished.
  EXPECT_EQ(Run("build ex.prj --iso x.iso").exitCode, 2);
  EXPECT_EQ(Run("build ex.prj --finished --size 1x").exitCode, 2);
  EXPECT_EQ(Run("build ex.prj --jobs 2").exitCode, 2);
  for (const char* jobs : {"0", "-1", "two", "257"})
    EXPECT_EQ(Run(std::string("build ex.prj --finished --jobs ") + jobs).exitCode, 2) << jobs;
}

TEST_F(FinishedCliTest, TypedCodesAPlayerCannotFollowStopTheBuildUnlessKept) {
  auto project = test::NewDriverProject();
  const int page = test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle, 0}, {HexCommand}});
  // JumpTT 9 on a disc of one title.
  const uint8_t jump[8] = {0x30, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00};
  std::memcpy(project->slotCommand[FirstSlotOf(*project, page) + kMenuSlotBase + 1].command, jump, 8);
  ASSERT_EQ(WriteProjectFile(*project, temp / "typed.prj"), kProjectFileOk);
  ASSERT_EQ(Run("titles typed.prj --vts 1 --video short.mp4").exitCode, 0);
  const CommandResult refused = Run("build typed.prj --finished --output typed");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("プレーヤーが従えない直接指定のコマンドがあります."), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("メニューボタン 2"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(temp / "typed"));
  const CommandResult kept = Run("build typed.prj --finished --output typed --keep-typed-codes");
  EXPECT_EQ(kept.exitCode, 0) << kept.err;
}

}  // namespace
}  // namespace brambling

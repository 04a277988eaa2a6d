// The build run's outcomes: the output-folder checks, the clean-up of an
// earlier run, every stage's message with its exact text, title and icon,
// and what stays in the folder when a run stops. Built in process with a
// recording message sink; the command line's exit statuses at the end.
#include "disc/build_driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/sjis.h"
#include "disc/build_messages.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "platform/host_files.h"
#include "platform/jpeg_module.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/outside_program.h"
#include "support/pictures_fixtures.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::AppendPage;
using test::BuildInProcess;
using test::DriverBuildOptions;
using test::DriverRun;
using test::RecordedMessage;
using test::ScriptedBuildHost;
using test::TempFolder;
using test::ZDrive;

constexpr const char* kSuccess = "正常終了しました.";
constexpr const char* kCancelled = "処理を中止しました.";
constexpr const char* kDeleteQuestion =
    "出力先フォルダに『*.VOB,*.IFO,*.BUP』が既に存在します.\nこれらをすべて削除してよいですか？";

std::string Describe(const DriverRun& run) {
  std::string text;
  for (const RecordedMessage& m : run.messages) text += "[" + m.title + "] " + m.text + "\n";
  return text.empty() ? "no message" : text;
}

void ExpectOnlyMessage(const DriverRun& run, const std::string& title, MessageIcon icon, const std::string& text) {
  ASSERT_EQ(run.messages.size(), 1u) << Describe(run);
  EXPECT_EQ(run.messages[0].title, title);
  EXPECT_EQ(run.messages[0].icon, icon);
  EXPECT_EQ(run.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(run.messages[0].text, text);
}

void ExpectError(const DriverRun& run, const std::string& text) {
  EXPECT_EQ(run.outcome, BuildOutcome::Failed);
  ExpectOnlyMessage(run, "エラー", MessageIcon::Warning, text);
}

uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

class BuildDriverTest : public ::testing::Test {
 protected:
  BuildDriverTest() : project_(test::NewDriverProject()) {
    // Title menu page 1 plays title 1; page 2 has its own background.
    AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle}});
    AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle}});
  }

  std::string Out(const std::string& name = "") const {
    return name.empty() ? dir_ / "out" : dir_ / "out" + "/" + name;
  }
  std::string OutDos(const std::string& name) const { return ZDrive(Out(name)); }

  DriverRun Build(MessageAnswer answer = MessageAnswer::Yes, BuildHost* host = nullptr) {
    DriverBuildOptions options{ZDrive(Out()), dir_.path(), answer, host};
    return BuildInProcess(*project_, options);
  }

  TempFolder dir_;
  std::unique_ptr<Project> project_;
};

// --- success and the output folder ------------------------------------------

TEST_F(BuildDriverTest, TitleMenuOnlyBuildsOneTitleSetAndReportsSuccess) {
  DriverRun run = Build();
  EXPECT_EQ(run.outcome, BuildOutcome::Success);
  ExpectOnlyMessage(run, "情報", MessageIcon::Information, kSuccess);
  for (const char* name :
       {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"})
    EXPECT_GT(FileSize(Out(name)), 0u) << name;
  EXPECT_FALSE(fs::exists(Out("VTS_01_0.VOB")));
  EXPECT_FALSE(fs::exists(Out("VTS_02_1.VOB")));
  // The typed text is kept; the working copy ends in a backslash.
  EXPECT_EQ(FieldText(project_->outputFolder), ZDrive(Out()));
  EXPECT_EQ(FieldText(project_->workOutputFolder), ZDrive(Out()) + "\\");
}

TEST_F(BuildDriverTest, ADriveRootIsTakenAsItIsAndAColourMainFeatureIgnoresAnOldList) {
  fs::create_directory(dir_ / "root");
  test::WriteFile(dir_ / "drives.txt", "D: " + (dir_ / "root") + "\n");
  // A list left by an earlier run names a picture that is not there.
  test::WriteFile(dir_ / "TMP_FILE.lst", "Z:\\nowhere\\absent.bmp\n");
  DriverRun run = BuildInProcess(*project_, {"D:", dir_.path()});
  EXPECT_EQ(run.outcome, BuildOutcome::Success) << Describe(run);
  EXPECT_EQ(FieldText(project_->workOutputFolder), "D:\\");
  EXPECT_GT(FileSize(dir_ / "root/VIDEO_TS.IFO"), 0u);
  EXPECT_GT(FileSize(dir_ / "root/VTS_01_1.VOB"), 0u);
}

TEST_F(BuildDriverTest, OutputFolderIsCheckedBeforeAnythingIsTouched) {
  const std::string fullPath =
      "出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください.\n（C: はホームフォルダ, Z: は / を指します. / "
      "や ~/ で始まるパスもそのまま使えます.）";
  test::WriteFile(dir_ / "plain.txt", "not a folder");
  struct Case {
    std::string typed;
    const char* text;
  };
  const Case cases[] = {
      {"VIDEO_TS", fullPath.c_str()},
      {"", fullPath.c_str()},
      {"Z:VIDEO_TS", fullPath.c_str()},
      {ZDrive(dir_ / "plain.txt") + "\\VIDEO_TS", "出力先フォルダは存在しません."},
  };
  for (const Case& c : cases) {
    DriverRun run = BuildInProcess(*project_, {c.typed, dir_.path()});
    SCOPED_TRACE(c.typed);
    ExpectError(run, c.text);
  }
  EXPECT_FALSE(fs::exists(dir_ / "VIDEO_TS.VOB"));
  EXPECT_FALSE(fs::exists(dir_ / "VIDEO_TS"));
}

// An output folder under a folder this user may not write to: the build
// says so instead of "出力先フォルダは存在しません.". Run in a child process
// that, started as root (who may write anywhere), becomes nobody.
TEST_F(BuildDriverTest, AFolderThatMayNotBeWrittenToGetsItsOwnReason) {
  const std::string locked = dir_ / "locked";
  const std::string home = dir_ / "home";
  fs::create_directories(locked);
  fs::create_directories(home);
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(home, fs::perms::all);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  struct Said {
    test::Ending ending = test::Ending::Fails;
    char text[512] = {};
  };
  const Said said = test::RunInChild<Said>([&] {
    Said r;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return r;
    const DriverRun run = BuildInProcess(*project_, {ZDrive(locked + "/disc"), home});
    std::snprintf(r.text, sizeof r.text, "%s", run.LastText().c_str());
    r.ending = test::Ending::Rests;
    return r;
  });
  fs::permissions(locked, fs::perms::owner_all);
  ASSERT_EQ(said.ending, test::Ending::Rests) << "the child could not become another user";
  EXPECT_EQ(std::string(said.text),
            "出力先フォルダが作成できません（書き込みが許可されていません）.\nフォルダ名：" + ZDrive(locked));
  EXPECT_FALSE(fs::exists(locked + "/disc"));
}

TEST_F(BuildDriverTest, MissingLevelsOfTheOutputFolderAreCreated) {
  fs::create_directory(dir_ / "one");
  DriverRun run = BuildInProcess(*project_, {ZDrive(dir_ / "one/two/three") + "\\", dir_.path()});
  EXPECT_EQ(run.outcome, BuildOutcome::Success) << Describe(run);
  EXPECT_GT(FileSize(dir_ / "one/two/three/VIDEO_TS.IFO"), 0u);
}

TEST_F(BuildDriverTest, ThreeTitleSetsShareOneEncodedMainFeature) {
  for (int v = 0; v < 3; ++v) AppendPage(*project_, TitleSet, v, KindRoot, {{PlayVtsTitle}});
  DriverRun run = Build();
  ASSERT_EQ(run.outcome, BuildOutcome::Success) << Describe(run);
  const std::string first = test::ReadText(Out("VTS_01_1.VOB"));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(test::ReadText(Out("VTS_02_1.VOB")), first);
  EXPECT_EQ(test::ReadText(Out("VTS_03_1.VOB")), first);
  EXPECT_FALSE(fs::exists(Out("VTS_04_0.IFO")));
}

// --- clean-up of an earlier run ---------------------------------------------

TEST_F(BuildDriverTest, NoToTheDeleteQuestionEndsSilentlyWithNothingDeleted) {
  fs::create_directories(Out());
  test::WriteFile(Out("video_ts.ifo"), "old");
  DriverRun run = Build(MessageAnswer::No);
  EXPECT_EQ(run.outcome, BuildOutcome::StoppedSilently);
  ASSERT_EQ(run.messages.size(), 1u) << Describe(run);
  EXPECT_EQ(run.messages[0].title, "確認");
  EXPECT_EQ(run.messages[0].icon, MessageIcon::Question);
  EXPECT_EQ(run.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(run.messages[0].text, kDeleteQuestion);
  EXPECT_EQ(test::ReadText(Out("video_ts.ifo")), "old");
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB")));
}

TEST_F(BuildDriverTest, YesDeletesOldFilesReadOnlyOnesTooAndLeavesOthers) {
  fs::create_directories(Out());
  for (const char* name : {"VTS_01_0.IFO", "OLD.bup", "VTS_07_1.VOB", "notes.txt"}) test::WriteFile(Out(name), "old");
  fs::permissions(Out("VTS_01_0.IFO"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::optional<HostContext> host = HostContext::Create(dir_.path());
  ASSERT_TRUE(host);
  ASSERT_TRUE(IsDosFileReadOnly(host->drives, OutDos("VTS_01_0.IFO")));

  DriverRun run = Build(MessageAnswer::Yes);
  EXPECT_EQ(run.outcome, BuildOutcome::Success) << Describe(run);
  ASSERT_EQ(run.messages.size(), 2u) << Describe(run);
  EXPECT_EQ(run.messages[0].text, kDeleteQuestion);
  EXPECT_EQ(run.messages[1].text, kSuccess);
  EXPECT_FALSE(fs::exists(Out("OLD.bup")));
  EXPECT_FALSE(fs::exists(Out("VTS_07_1.VOB")));
  EXPECT_EQ(test::ReadText(Out("notes.txt")), "old");
  EXPECT_GT(FileSize(Out("VTS_01_0.IFO")), 3u) << "the new information file";
  // A new file: the old one was not merely overwritten (which the
  // superuser could do through its read-only mode).
  EXPECT_FALSE(IsDosFileReadOnly(host->drives, OutDos("VTS_01_0.IFO")));
}

TEST_F(BuildDriverTest, AFolderNamedLikeAVobStopsTheCleanUpAfterTheFilesBeforeIt) {
  fs::create_directories(Out("OLD.VOB"));
  test::WriteFile(Out("A.BUP"), "old");
  test::WriteFile(Out("Z.IFO"), "old");
  DriverRun run = Build(MessageAnswer::Yes);
  EXPECT_EQ(run.outcome, BuildOutcome::Failed) << "a message was shown: not a silent stop";
  ASSERT_EQ(run.messages.size(), 2u) << Describe(run);
  EXPECT_EQ(run.messages[0].text, kDeleteQuestion);
  EXPECT_EQ(run.messages[1].title, "エラー");
  EXPECT_EQ(run.messages[1].icon, MessageIcon::Warning);
  EXPECT_EQ(run.messages[1].text, OutDos("OLD.VOB") + " はフォルダです。削除できません.");
  EXPECT_FALSE(fs::exists(Out("A.BUP"))) << "listed before the folder";
  EXPECT_TRUE(fs::exists(Out("Z.IFO"))) << "listed after the folder";
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB")));
}

// --- menu stage ---------------------------------------------------------------

TEST_F(BuildDriverTest, MenuPictureFailuresNameThePageAndThePicture) {
  const std::vector<uint8_t> wide =
      test::MakeBmp(test::MakeRgbPicture(2401, 1, [](int, int) { return 0x808080u; }), {});
  const std::vector<uint8_t> wider =
      test::MakeBmp(test::MakeRgbPicture(2751, 1, [](int, int) { return 0x808080u; }), {});
  test::WriteFile(dir_ / "wide.bmp", wide);
  test::WriteFile(dir_ / "wider.bmp", wider);
  test::WriteFile(dir_ / "text.bmp", std::string(200, 'x'));
  test::WriteFile(dir_ / "broken.jpg", std::string(200, 'x'));
  test::WriteFile(dir_ / "short.bmp", "BM\x10\x00");
  fs::create_directory(dir_ / "folder.bmp");
  struct Case {
    const char* file;
    int menuAspect;
    const char* format;
  };
  const Case cases[] = {
      {"absent.bmp", Aspect4x3, "入力ファイルが見つかりません.\nメニュー画面No.：2\nファイル名：%s"},
      {"broken.jpg", Aspect4x3, "JPEG→BMPの変換に失敗しました.\nメニュー画面No.：2\nファイル名：%s"},
      {"folder.bmp", Aspect4x3, "入力ファイルが開けません.\nメニュー画面No.：2\nファイル名：%s"},
      {"short.bmp", Aspect4x3,
       "入力ファイルの読み込みでエラーが発生しました（BMPヘッダ異常）.\nメニュー画面No.：2\nファイル名：%s"},
      {"text.bmp", Aspect4x3,
       "入力ファイルの内容が異常です（BMP形式ではありません）.\nメニュー画面No.：2\nファイル名：%s"},
      {"wide.bmp", Aspect4x3, "入力ファイルは、2400×1800ドットより大きな画像です.\nメニュー画面No.：2\nファイル名：%s"},
      {"wider.bmp", Aspect16x9,
       "入力ファイルは、2750×1550ドットより大きな画像です.\nメニュー画面No.：2\nファイル名：%s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(Out());
    const std::string picture = ZDrive(dir_ / c.file);
    test::SetBackgroundPicture(*project_, 1, picture);
    project_->menuAspect[0] = c.menuAspect;
    DriverRun run = Build();
    char text[512];
    std::snprintf(text, sizeof text, c.format, picture.c_str());
    ExpectError(run, text);
    EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB"))) << "the picture is tried before anything is written";
    EXPECT_FALSE(fs::exists(Out("VTS_01_1.VOB")));
  }
}

// A picture the build cannot read stops it before the files of the last
// build are deleted: the delete question is not asked and the disc stays.
TEST_F(BuildDriverTest, APictureThatCannotBeReadKeepsTheLastGoodDisc) {
  fs::create_directory(dir_ / "input");
  test::WriteFile(dir_ / "input/A.BMP", std::string(200, 'x'));
  SetFieldText(project_->inputFolder, ZDrive(dir_ / "input"));
  struct Case {
    const char* what;
    std::function<void(Project&)> spoil;
    std::string text;
  };
  const std::string absent = ZDrive(dir_ / "absent.bmp");
  const Case cases[] = {
      {"a background", [&](Project& p) { test::SetBackgroundPicture(p, 1, absent); },
       "入力ファイルが見つかりません.\nメニュー画面No.：2\nファイル名：" + absent},
      {"a main-feature picture", [](Project& p) { p.mainFeatureSource = static_cast<int32_t>(0x80000000u); },
       "入力ファイルの内容が異常です（BMP形式ではありません）（本編作成時）.\nファイル名：" +
           ZDrive(dir_ / "input/A.BMP")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto good = NewZeroedProject();
    std::memcpy(static_cast<void*>(good.get()), project_.get(), kProjectSize);
    fs::remove_all(Out());
    ASSERT_EQ(Build().outcome, BuildOutcome::Success);
    const uint64_t ifoSize = FileSize(Out("VIDEO_TS.IFO"));
    ASSERT_GT(ifoSize, 0u);
    c.spoil(*project_);
    ExpectError(Build(MessageAnswer::Yes), c.text);
    EXPECT_EQ(FileSize(Out("VIDEO_TS.IFO")), ifoSize) << "the last good disc stays";
    EXPECT_GT(FileSize(Out("VTS_01_1.VOB")), 0u);
    std::memcpy(static_cast<void*>(project_.get()), good.get(), kProjectSize);
  }
}

// The backgrounds load on the workers, in any order: of several that cannot
// be read, the first in page order is named, and nothing is written.
TEST_F(BuildDriverTest, OfSeveralUnreadablePicturesTheFirstInPageOrderIsNamed) {
  for (int p = 0; p < 6; ++p) AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle}});
  const std::vector<uint8_t> detailed =
      test::MakeBmp(test::MakeRgbPicture(1280, 800, [](int x, int y) { return static_cast<uint32_t>(x * y); }), {});
  test::WriteFile(dir_ / "detailed.bmp", detailed);
  const std::string absent = ZDrive(dir_ / "absent.bmp");
  // Pages 2 to 5 load a large picture first; pages 6 and 8 fail at once.
  for (int page = 1; page < 5; ++page) test::SetBackgroundPicture(*project_, page, ZDrive(dir_ / "detailed.bmp"));
  test::SetBackgroundPicture(*project_, 5, ZDrive(dir_ / "absent6.bmp"));
  test::SetBackgroundPicture(*project_, 7, ZDrive(dir_ / "absent8.bmp"));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ExpectError(Build(),
                "入力ファイルが見つかりません.\nメニュー画面No.：6\nファイル名：" + ZDrive(dir_ / "absent6.bmp"));
    EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB")));
  }
}

TEST_F(BuildDriverTest, AMenuVobThatCannotBeCreatedNamesItsFile) {
  AppendPage(*project_, TitleSet, 0, KindRoot, {{PlayVtsTitle}});
  ScriptedBuildHost host;
  // After the clean-up: a folder takes the name of title set 1's menu VOB.
  host.onPump = [&](const std::string&, int pump) {
    if (pump == 1) fs::create_directory(Out("VTS_01_0.VOB"));
  };
  DriverRun run = Build(MessageAnswer::Yes, &host);
  ExpectError(run, "VOBファイルが作成できません.\nメニュー画面No.：3\nファイル名：" + OutDos("VTS_01_0.VOB"));
  EXPECT_GT(FileSize(Out("VIDEO_TS.VOB")), 0u);
}

TEST_F(BuildDriverTest, CancelShowsItsInformationTitledBoxAndKeepsWhatWasWritten) {
  struct Case {
    const char* what;
    int abortAfter;  // pumps: one per menu page, then one per main-feature VOBU
    bool menuVobWhole;
    bool titleVobStarted;
  };
  const Case cases[] = {{"at the first menu page", 0, false, false}, {"in the main feature", 3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    ScriptedBuildHost host;
    host.abortAfter = c.abortAfter;
    DriverRun run = Build(MessageAnswer::Yes, &host);
    EXPECT_EQ(run.outcome, BuildOutcome::Failed);
    // Titled as information, with the warning icon as every stopped run.
    ExpectOnlyMessage(run, "情報", MessageIcon::Warning, kCancelled);
    EXPECT_TRUE(fs::exists(Out("VIDEO_TS.VOB")));
    EXPECT_EQ(FileSize(Out("VIDEO_TS.VOB")) > 0, c.menuVobWhole);
    EXPECT_EQ(FileSize(Out("VTS_01_1.VOB")) > 0, c.titleVobStarted);
    EXPECT_FALSE(fs::exists(Out("VIDEO_TS.IFO")));
  }
}

TEST_F(BuildDriverTest, JpegModuleThatCannotBeLoadedOrHasNoEntryPoint) {
  DriverBuildOptions options{ZDrive(Out()), dir_.path()};
  options.jpegModulePath = dir_ / "absent.so";
  DriverRun missing = BuildInProcess(*project_, options);
  ExpectError(missing, std::string(kJpegModuleFileName) + "が見つかりません（またはロードできません）.\nファイル名：" +
                           (dir_ / "absent.so"));
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB")));

  // A real shared library without JpegToBmp.
  const char* candidates[] = {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
                              "/lib64/libm.so.6"};
  for (const char* library : candidates) {
    if (!fs::exists(library)) continue;
    options.jpegModulePath = library;
    DriverRun wrong = BuildInProcess(*project_, options);
    ExpectError(wrong, "DLLの形式が異常です.");
    break;
  }
}

// --- main-feature stage -------------------------------------------------------

TEST_F(BuildDriverTest, PictureSourceNeedsPicturesInTheInputFolder) {
  fs::create_directory(dir_ / "input");
  SetFieldText(project_->inputFolder, ZDrive(dir_ / "input"));
  project_->mainFeatureSource = static_cast<int32_t>(0x80000000u);
  ExpectError(Build(), "JPEG/BMPファイルがありません（本編）.");
  EXPECT_EQ(FieldText(project_->workInputFolder), ZDrive(dir_ / "input") + "\\");
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB")));

  test::WriteFile(dir_ / "input/X.BMP", std::string(200, 'x'));
  ExpectError(Build(), "入力ファイルの内容が異常です（BMP形式ではありません）（本編作成時）.\nファイル名：" +
                           ZDrive(dir_ / "input/X.BMP"));
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB"))) << "the pictures are tried before anything is written";
}

TEST_F(BuildDriverTest, MainFeatureLongerThanTheImageBoundIsRefused) {
  project_->mainFeatureLength = 78409;
  ExpectError(Build(), "DVDイメージのサイズが大き過ぎます（本編）.");
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.VOB")));
}

TEST_F(BuildDriverTest, AnEmptyMainFeatureVobIsDeleted) {
  project_->mainFeatureLength = 0;
  DriverRun one = Build();
  EXPECT_FALSE(fs::exists(Out("VTS_01_1.VOB"))) << Describe(one);
  EXPECT_EQ(one.LastText(), kSuccess) << "the run goes on without the file";

  // With a second title set the copy then has no source.
  fs::remove_all(Out());
  AppendPage(*project_, TitleSet, 1, KindRoot, {{PlayVtsTitle}});
  DriverRun two = Build();
  ExpectError(two, "VOBファイルが作成できません（複製元異常）.\nファイル名：" + OutDos("VTS_01_1.VOB"));
}

// --- copies, information files and fix-up -------------------------------------

// A folder that takes the name of a file the run writes later, made while
// the main feature is encoded (after the clean-up).
TEST_F(BuildDriverTest, FilesThatCannotBeWrittenLaterInTheRunAreNamed) {
  AppendPage(*project_, TitleSet, 1, KindRoot, {{PlayVtsTitle}});
  struct Case {
    const char* blocked;
    std::string text;
    const char* stays;  // written before the failure
  };
  const Case cases[] = {
      {"VTS_02_1.VOB", "VOBファイルが作成できません.\nファイル名：" + OutDos("VTS_02_1.VOB"), "VTS_01_0.IFO"},
      {"VTS_01_0.IFO", "IFOファイルが作成できません.\nファイル名：" + OutDos("VTS_01_0.IFO"), "VTS_01_1.VOB"},
      {"VTS_01_0.BUP", "IFOファイルが作成できません.\nファイル名：" + OutDos("VTS_01_0.BUP"), "VTS_01_0.IFO"},
      {"VIDEO_TS.IFO", "IFOファイルが作成できません（VMG作成時）.\nファイル名：" + OutDos("VIDEO_TS.IFO"),
       "VTS_02_0.BUP"},
      {"VIDEO_TS.BUP", "IFOファイルが作成できません（VMG作成時）.\nファイル名：" + OutDos("VIDEO_TS.BUP"),
       "VIDEO_TS.IFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    fs::remove_all(Out());
    ScriptedBuildHost host;
    host.onPump = [&](const std::string&, int pump) {
      if (pump == 4) fs::create_directory(Out(c.blocked));  // 3 menu pages, then the main feature
    };
    DriverRun run = Build(MessageAnswer::Yes, &host);
    ExpectError(run, c.text);
    EXPECT_GT(FileSize(Out(c.stays)), 0u) << c.stays;
  }
}

TEST_F(BuildDriverTest, AnInformationFileGoneBeforeTheVideoManagerIsNamed) {
  ScriptedBuildHost host;
  host.onPump = [&](const std::string& stage, int) {
    if (stage == kFixupStage) fs::remove(Out("VTS_01_0.IFO"));
  };
  DriverRun run = Build(MessageAnswer::Yes, &host);
  ExpectError(run, "IFOファイルが参照できません（VMG作成時）.\nファイル名：" + OutDos("VTS_01_0.IFO"));
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.IFO")));
}

TEST_F(BuildDriverTest, AFixupThatCannotOpenItsVobFails) {
  ScriptedBuildHost host;
  // The main feature's file goes while it is written (after the two menu
  // pages): the information file is still written, the fix-up finds nothing.
  host.onPump = [&](const std::string&, int pump) {
    if (pump > 2) fs::remove(Out("VTS_01_1.VOB"));
  };
  DriverRun run = Build(MessageAnswer::Yes, &host);
  ExpectError(run, "VOBファイルの作成に失敗しました（VOBUポインタ設定時）.");
}

// --- the command line ---------------------------------------------------------

class BuildCommandTest : public BuildDriverTest {
 protected:
  test::CommandResult RunCli(const std::string& extra, const std::string& output) {
    const std::string projectFile = dir_ / "disc.prj";
    EXPECT_EQ(WriteProjectFile(*project_, projectFile), 0);
    std::string command = std::string(BRAMBLING_EXE) + " build " + test::ShellQuote(projectFile) + " --home " +
                          test::ShellQuote(dir_.path()) + " " + extra;
    if (!output.empty()) command += " --output " + test::ShellQuote(output);
    return test::RunCommand(command + " </dev/null");
  }

  struct InterruptedBuild {
    std::string out, err;
    int status = 0;
    bool signalled = false;
  };
  // Runs `brambling build --yes` on projectFile into Out() and sends SIGINT
  // once the watched stream (stdout, else stderr) holds sign; the other
  // stream goes to a file, read when the program has ended.
  InterruptedBuild BuildInterruptedAt(const std::string& projectFile, bool watchStdout, const std::string& sign) {
    InterruptedBuild run;
    int watched[2];
    if (::pipe(watched) != 0) return run;
    const std::string otherPath = dir_ / "other_stream.txt";
    const pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
      ::dup2(watched[1], watchStdout ? STDOUT_FILENO : STDERR_FILENO);
      ::close(watched[0]);
      std::freopen(otherPath.c_str(), "w", watchStdout ? stderr : stdout);
      std::freopen("/dev/null", "r", stdin);
      const std::string out = Out();
      const std::string home = dir_.path();
      ::execl(BRAMBLING_EXE, BRAMBLING_EXE, "build", projectFile.c_str(), "--output", out.c_str(), "--yes", "--home",
              home.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(watched[1]);
    std::string& seen = watchStdout ? run.out : run.err;
    char buffer[512];
    for (ssize_t got; (got = ::read(watched[0], buffer, sizeof buffer)) > 0;) {
      seen.append(buffer, static_cast<std::size_t>(got));
      if (!run.signalled && seen.find(sign) != std::string::npos) {
        ::kill(child, SIGINT);
        run.signalled = true;
      }
    }
    ::close(watched[0]);
    ::waitpid(child, &run.status, 0);
    (watchStdout ? run.err : run.out) = test::ReadText(otherPath);
    return run;
  }
};

TEST_F(BuildCommandTest, ExitStatusFollowsTheLastMessage) {
  test::CommandResult ok = RunCli("", Out());
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_NE(ok.out.find(kSuccess), std::string::npos) << ok.out;

  // Old files, no --yes and no terminal: the question is answered No.
  test::CommandResult no = RunCli("", Out());
  EXPECT_EQ(no.exitCode, 3) << no.err;
  EXPECT_NE(no.err.find(kDeleteQuestion), std::string::npos) << no.err;
  EXPECT_TRUE(fs::exists(Out("VIDEO_TS.IFO")));

  fs::create_directory(Out("X.VOB"));
  test::CommandResult folder = RunCli("--yes", Out());
  EXPECT_EQ(folder.exitCode, 1) << folder.err;
  EXPECT_NE(folder.err.find(OutDos("X.VOB") + " はフォルダです。削除できません."), std::string::npos) << folder.err;
  fs::remove(Out("X.VOB"));

  test::CommandResult yes = RunCli("--yes", Out());
  EXPECT_EQ(yes.exitCode, 0) << yes.err;

  // The project's own output folder, when --output is not given.
  SetFieldText(project_->outputFolder, "VIDEO_TS");
  test::CommandResult relative = RunCli("", "");
  EXPECT_EQ(relative.exitCode, 1);
  EXPECT_NE(relative.err.find("出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください."), std::string::npos)
      << relative.err;
}

TEST_F(BuildCommandTest, ARunWhereNoFileCanBeWrittenFails) {
  // procfs takes no new files, whoever asks.
  test::CommandResult run = RunCli("--yes", "/proc/self");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("VOBファイルが作成できません.\nメニュー画面No.：1\nファイル名：Z:\\proc\\self\\VIDEO_TS.VOB"),
            std::string::npos)
      << run.err;
}

// A button the player cannot follow: the command line builds the user's
// bytes and says which button on stderr.
TEST_F(BuildCommandTest, AButtonThatWillNotDoWhatItSaysIsAWarning) {
  SlotCommand& c = project_->slotCommand[FirstSlotOf(*project_, 0) + kMenuSlotBase];
  c = SlotCommand{};
  c.category = HexCommand;
  const uint8_t videoManagerMenu3[8] = {0x30, 0x06, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00};
  std::memcpy(c.command, videoManagerMenu3, 8);
  test::CommandResult run = RunCli("--yes", Out());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("brambling build: warning: ページ 1（タイトルメニュー 1/2）：メニューボタン 1："
                         "入力したコマンド（30 06 00 00 00 43 00 00）の飛び先はディスクにありません."),
            std::string::npos)
      << run.err;
  EXPECT_GT(FileSize(Out("VIDEO_TS.IFO")), 0u);
}

// Ctrl-C once the last file is written: the build has succeeded, and says
// only that. The signal is sent as soon as the success text reaches stdout,
// before the program ends.
TEST_F(BuildCommandTest, InterruptAfterTheLastFileIsASuccess) {
  const std::string projectFile = dir_ / "disc.prj";
  ASSERT_EQ(WriteProjectFile(*project_, projectFile), 0);
  const InterruptedBuild run = BuildInterruptedAt(projectFile, true, "正常終了しました.");
  const std::string& err = run.err;
  const int status = run.status;
  ASSERT_TRUE(run.signalled) << run.out << err;
  EXPECT_EQ(err.find(kCancelled), std::string::npos) << err;
  // A signal that comes after the program has let go of Ctrl-C ends it as
  // the shell's default would; one that it catches is the success it has
  // already reported.
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  }
  EXPECT_GT(FileSize(Out("VIDEO_TS.IFO")), 0u);
}

TEST_F(BuildCommandTest, InterruptIsTheCancelCommand) {
  // Long enough that the signal arrives while the menus are still encoded.
  for (int i = 0; i < 40; ++i) AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle}});
  project_->mainFeatureLength = 120;
  const std::string projectFile = dir_ / "disc.prj";
  ASSERT_EQ(WriteProjectFile(*project_, projectFile), 0);

  // The first progress report: the run is in the menu stage.
  const InterruptedBuild run = BuildInterruptedAt(projectFile, false, "%");
  const std::string& err = run.err;
  const int status = run.status;
  ASSERT_TRUE(run.signalled) << err;
  ASSERT_TRUE(WIFEXITED(status)) << "the signal is caught, not fatal";
  EXPECT_EQ(WEXITSTATUS(status), 130) << err;
  EXPECT_NE(err.find(kCancelled), std::string::npos) << err;
  EXPECT_GT(FileSize(Out("VIDEO_TS.VOB")), 0u) << "what was written stays";
  EXPECT_FALSE(fs::exists(Out("VIDEO_TS.IFO")));
}

}  // namespace
}  // namespace brambling

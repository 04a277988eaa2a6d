// Fixtures of the build-driver and disc-playback tests: projects made page
// by page with chosen button commands, the build run in process with a
// recording message sink, and build hosts that act at a chosen moment of
// the run (cancel, or change the output folder under the builders).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/build_host.h"
#include "disc/build_driver.h"
#include "model/project.h"
#include "support/recorders.h"
#include "support/temp_folder.h"

namespace brambling::test {

struct TestButton {
  uint8_t category;
  uint8_t parameter1 = 0;
  uint8_t parameter2 = 0;
};

// A project with the start-up settings and no pages; program directory
// C:\ as the defaults know it, a plain-colour main feature of length
// halfSeconds in chapters of chapterInterval.
std::unique_ptr<Project> NewDriverProject(int halfSeconds = 2, int chapterInterval = 1);

// Appends a page with these menu buttons (at least one; the two link
// buttons "previous/next page" stay). Callers add pages in the page store's
// order: title menu first, then title sets by index and kind. Returns the
// page index.
int AppendPage(Project& project, int domain, int vtsIndex, int kind, std::initializer_list<TestButton> buttons);
// The page shows the picture at dosPath.
void SetBackgroundPicture(Project& project, int page, const std::string& dosPath);

// A build host that calls back on every pump, with the stage caption and
// whether the menu stage runs; AbortRequested answers abortAfter pumps on.
class ScriptedBuildHost : public BuildHost {
 public:
  std::function<void(const std::string& stage, int pumpCount)> onPump;
  int abortAfter = -1;  // -1: never
  std::string stage;
  int pumps = 0;

  void PumpWaitingMessages() override {
    ++pumps;
    if (onPump) onPump(stage, pumps);
  }
  bool AbortRequested() const override { return abortAfter >= 0 && pumps > abortAfter; }
  void DrawProgress(double, ProgressColour) override {}
  void SetStage(const char* text) override { stage = text; }
};

struct DriverRun {
  BuildOutcome outcome = BuildOutcome::Failed;
  std::vector<RecordedMessage> messages;
  // The last message's text, "" when none was shown.
  std::string LastText() const { return messages.empty() ? std::string() : messages.back().text; }
};

struct DriverBuildOptions {
  std::string outputFolderText;      // CP932, as typed in the output-folder field
  std::string programDirectoryHost;  // --home
  MessageAnswer answer = MessageAnswer::Yes;
  BuildHost* host = nullptr;                                 // null: one that never aborts
  std::optional<std::string> jpegModulePath = std::nullopt;  // nullopt: the built module
};

// MakeMenus in process.
DriverRun BuildInProcess(Project& project, const DriverBuildOptions& options);

// Builds project into hostFolder/VIDEO_TS in process and expects "正常終了しました.".
bool BuildDiscInto(Project& project, const TempFolder& hostFolder, std::string* report);

}  // namespace brambling::test

/*
 * Sets up small projects in memory and runs the menu build on them inside the test process. A test
 * starts from a fresh project, appends pages with their buttons, then builds; the build's outcome
 * and recorded messages come back to the caller. The project is changed in place throughout, so
 * pages must be added before the build.
 */
#include "support/driver_discs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/sjis.h"
#include "disc/build_run.h"
#include "model/page_store.h"
#include "platform/host_paths.h"

namespace brambling::test {

std::unique_ptr<Project> NewDriverProject(int halfSeconds, int chapterInterval) {
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\");
  ClearPageStore(*project);
  project->mainFeatureLength = halfSeconds;
  project->chapterInterval = chapterInterval;
  project->mainFeatureSource = 0x203040;
  return project;
}

// Returns the new page's index, or -1 when the insertion is refused, in which case no button is
// written. Buttons are named B1, B2 and so on in list order.
int AppendPage(Project& project, int domain, int vtsIndex, int kind, std::initializer_list<TestButton> buttons) {
  const int page = project.pageCount;
  if (InsertPage(project, page, domain, vtsIndex, kind) != kInsertDone) return -1;
  MenuPage& p = project.pages[page];
  // The page is the last one: its run ends the slots in use, so it grows
  // without moving any other run.
  p.menuButtonCount = static_cast<int32_t>(buttons.size());
  const int first = FirstSlotOf(project, page);
  int i = 0;
  for (const TestButton& b : buttons) {
    const int slot = first + kMenuSlotBase + i;
    char name[16];
    std::snprintf(name, sizeof name, "B%d", i + 1);
    SetFieldText(project.slotText[slot], name);
    std::memset(project.slotPath[slot], 0, kPathSize);
    project.slotFontSize[slot] = 0;
    SlotCommand& c = project.slotCommand[slot];
    std::memset(&c, 0, sizeof c);
    c.category = b.category;
    c.parameter1 = b.parameter1;
    c.parameter2 = b.parameter2;
    ++i;
  }
  MenuButtonStyle& m = p.menuButtons;
  m.itemsPerLine = 5;
  m.width = 120;
  m.height = 32;
  m.fontSize = 20;
  // Runs last because it works on the button count and the sizes set above.
  ClampMenuGrid(p.menuButtonCount, m.itemsPerLine, m.horizontal, m.fontSize, m.originX, m.originY, m.width, m.height,
                m.gapX, m.gapY);
  return page;
}

void SetBackgroundPicture(Project& project, int page, const std::string& dosPath) {
  // The value is only the top bit; it is written unsigned and cast because it does not fit a
  // positive int32_t.
  project.pages[page].background = static_cast<int32_t>(0x80000000u);
  SetFieldText(project.pages[page].backgroundPath, dosPath);
}

DriverRun BuildInProcess(Project& project, const DriverBuildOptions& options) {
  DriverRun result;
  std::optional<HostContext> host = HostContext::Create(options.programDirectoryHost);
  // The test is marked as failed and the default result returned, without running the build.
  if (!host) {
    ADD_FAILURE() << "no host context for " << options.programDirectoryHost;
    return result;
  }
  RecordingSink sink(options.answer);
  // Used when the options name no host; it has to live until MakeMenus returns.
  NullBuildHost quiet;
  BuildRun run;
  MakeMenusRequest request;
  request.outputFolderText = options.outputFolderText;
  request.jpegModulePath = options.jpegModulePath.value_or(BRAMBLING_BL_EXT);
  result.outcome = MakeMenus(project, *host, run, options.host ? *options.host : quiet, sink, request);
  result.messages = sink.messages;
  return result;
}

bool BuildDiscInto(Project& project, const TempFolder& hostFolder, std::string* report) {
  DriverRun built = BuildInProcess(project, {ZDrive(hostFolder / "VIDEO_TS"), hostFolder.path()});
  const bool ok = built.outcome == BuildOutcome::Success;
  // The report is optional and is filled on success too, replacing any earlier text.
  if (report) {
    report->clear();
    for (const RecordedMessage& m : built.messages) *report += m.title + ": " + m.text + "\n";
  }
  return ok;
}

}  // namespace brambling::test

// brambling build PROJECT.prj [--output DIR] [--yes] [--home DIR]: the
// whole disc build, headless. --output (a host path) stands for the text of
// the output-folder field; the delete question is answered by --yes, else
// on the terminal, else No. Ctrl-C is the cancel command.
#include <cstdio>
#include <string>

#include "disc/build_driver.h"

#include "base/sjis.h"
#include "cli/cli_common.h"
#include "model/preferences.h"
#include "model/project.h"
#include "model/project_file.h"

namespace brambling::cli {

namespace {

// Exit status when the run stopped without a message (No to the question).
constexpr int kExitStoppedSilently = 3;

int RunBuild(const CliArgs& args) {
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "usage: brambling %s\n", CliCommands()["build"].usage.c_str());
    return kExitUsage;
  }
  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;

  std::optional<bool> answer;
  if (args.Has("--yes")) answer = true;
  TerminalMessageSink messages(answer);
  auto project = NewZeroedProject();
  if (ReadProjectFile(*project, args.positional[0], messages) != 0) return kExitFailure;

  MakeMenusRequest request;
  if (auto output = args.Get("--output")) {
    std::optional<std::string> dos = host->drives.ToDos(*output);
    if (!dos) {
      std::fprintf(stderr, "brambling build: %s has no DOS name (a drive of drives.txt, or a name in code page 932)\n",
                   output->c_str());
      return kExitFailure;
    }
    request.outputFolderText = *dos;
  } else {
    request.outputFolderText = std::string(FieldText(project->outputFolder));
  }
  request.debugLog = DetectDebugLog(host->programDirectory.host);

  BuildRun run;
  TerminalBuildHost ui;
  BuildOutcome outcome = MakeMenus(*project, *host, run, ui, messages, request);
  ui.Finish();
  switch (outcome) {
    case BuildOutcome::Success: return kExitOk;
    case BuildOutcome::StoppedSilently: return kExitStoppedSilently;
    default: return kExitFailure;
  }
}

const CliCommandRegistrar kBuild{
    {"build", "build PROJECT.prj [--output DIR] [--yes] [--home DIR]", {"--yes"}, RunBuild}};

}  // namespace
}  // namespace brambling::cli

// brambling build PROJECT.prj [--output DIR] [--yes] [--trace] [--home DIR]:
// the whole disc build, headless. --output (a host path) stands for the text
// of the output-folder field; without it the project's own output folder is
// used. The delete question is answered by --yes, else on the terminal,
// else No. Ctrl-C is the cancel command.
#include <cstdio>
#include <string>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "cli/cli_common.h"
#include "disc/build_driver.h"
#include "disc/disc_check.h"
#include "model/preferences.h"
#include "model/project.h"
#include "model/project_file.h"

namespace brambling::cli {

namespace {

// Exit status when the run stopped without a message (No to the question).
constexpr int kExitStoppedSilently = 3;
// Exit status after Ctrl-C, as a shell reports a process ended by SIGINT.
constexpr int kExitInterrupted = 130;

constexpr const char* kCancelledText = "処理を中止しました.";

// Trace lines are in the program's code page; the terminal gets UTF-8.
class TerminalTrace : public TraceSink {
 public:
  void Write(const std::string& line) override { std::fputs(Cp932ToUtf8Lossy(line).c_str(), stderr); }
};

// A folder directly under "/" (or "/" itself) is no place for a disc that
// nobody asked for there: the default of a program directory on Z:.
bool DirectlyUnderRoot(const std::string& hostFolder) {
  std::string folder = hostFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.find('/', 1) == std::string::npos;
}

int RunBuild(const CliArgs& args) {
  RequirePositional(args, {"PROJECT.prj"});
  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;
  TemporaryFilesCleanup cleanup(host->programDirectory.host);

  std::optional<bool> answer;
  if (args.Has("--yes")) answer = true;
  TerminalMessageSink messages(answer);
  const std::string projectFile = AbsoluteNormalHostPath(args.positional[0]);
  auto project = NewZeroedProject();
  if (ReadProjectFile(*project, projectFile, messages) != 0) return kExitFailure;

  MakeMenusRequest request;
  if (auto output = args.Get("--output")) {
    request.outputFolderText = DosPathFor(*host, "--output", *output);
  } else {
    request.outputFolderText = std::string(FieldText(project->outputFolder));
    const std::optional<std::string> where =
        IsFullDosPath(request.outputFolderText) ? host->drives.ToHost(EnsureTrailingBackslash(request.outputFolderText))
                                                : std::nullopt;
    if (where && DirectlyUnderRoot(*where))
      ThrowUsage("the project's output folder " + Cp932ToUtf8Lossy(request.outputFolderText) + " is " + *where +
                 ", directly under /; name the folder for the disc with --output DIR");
  }
  request.debugLog = DetectDebugLog(host->programDirectory.host);
  request.pictureFolder = HostFolderOf(projectFile);
  request.pictureFound = [](std::string_view dosPath, const std::string& hostPath) {
    std::fprintf(stderr, "brambling build: %s is not there; using %s beside the project file\n",
                 Cp932ToUtf8Lossy(dosPath).c_str(), hostPath.c_str());
  };
  TerminalTrace trace;
  if (args.Has("--trace")) request.traceAlso = &trace;
  // The buttons that will not do what their commands say, as the window's
  // question lists them; the build goes on.
  request.confirmAfterChecks = [&] {
    CheckOptions buttons;
    buttons.changedButtonsOnly = true;
    for (const CheckFinding& f : CheckProject(*project, *host, buttons))
      std::fprintf(stderr, "brambling build: warning: %s\n", FindingLine(f).c_str());
    return true;
  };

  BuildRun run;
  TerminalBuildHost ui;
  BuildOutcome outcome = MakeMenus(*project, *host, run, ui, messages, request);
  ui.Finish();
  // Ctrl-C after the last file was written: the disc is whole.
  if (outcome != BuildOutcome::Success && TerminalBuildHost::Interrupted()) {
    if (messages.lastText() != kCancelledText) std::fprintf(stderr, "%s\n", kCancelledText);
    return kExitInterrupted;
  }
  switch (outcome) {
    case BuildOutcome::Success: {
      const std::string dos(FieldText(project->workOutputFolder));
      const std::optional<std::string> folder = host->drives.ToHost(dos);
      std::printf("output folder: %s\n", folder ? folder->c_str() : Cp932ToUtf8Lossy(dos).c_str());
      return kExitOk;
    }
    case BuildOutcome::StoppedSilently: return kExitStoppedSilently;
    default: return kExitFailure;
  }
}

const CliCommandRegistrar kBuild{
    {"build", "build PROJECT.prj [--output DIR] [--yes] [--trace] [--home DIR]", {"--yes", "--trace"}, RunBuild}};

}  // namespace
}  // namespace brambling::cli

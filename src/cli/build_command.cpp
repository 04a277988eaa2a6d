// brambling build PROJECT.prj [--output DIR] [--yes] [--trace] [--home DIR]:
// the whole disc build, headless. --output (a host path) stands for the text
// of the output-folder field; without it the project's own output folder is
// used. The delete question is answered by --yes, else on the terminal,
// else No. Ctrl-C is the cancel command.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "cli/cli_common.h"
#include "disc/build_driver.h"
#include "disc/disc_check.h"
#include "disc/finished_build.h"
#include "model/preferences.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/rasteriser_backend.h"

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

std::string ClockText(double seconds) {
  if (seconds < 0) return "--:--";
  const long s = std::lround(seconds);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
  return text;
}

// The finished build's progress on stderr: a line rewritten in place on a
// terminal, else one line per step (a stage, a title set, a whole percent).
class FinishedProgressLine {
 public:
  FinishedProgressLine() : terminal_(isatty(STDERR_FILENO) != 0) {}
  ~FinishedProgressLine() { End(); }
  void Show(const FinishedProgress& p) {
    const int percent = static_cast<int>(p.fraction * 100);
    if (p.stage == stage_ && p.titleSet == titleSet_ && percent == percent_) return;
    stage_ = p.stage;
    titleSet_ = p.titleSet;
    percent_ = percent;
    std::string line = p.stage;
    if (p.titleSet > 0) line += " title set " + std::to_string(p.titleSet) + "/" + std::to_string(p.titleSets);
    line += " " + std::to_string(percent) + "% elapsed " + ClockText(p.elapsedSeconds) + " remaining " +
            ClockText(p.remainingSeconds);
    if (terminal_) {
      std::fprintf(stderr, "\r%-78s", line.c_str());
      open_ = true;
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
  }
  void End() {
    if (open_) std::fputc('\n', stderr);
    open_ = false;
  }
  // A line of its own, between the progress lines.
  void Note(const std::string& line) {
    End();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }

 private:
  bool terminal_;
  bool open_ = false;
  std::string stage_;
  int titleSet_ = -1;
  int percent_ = -1;
};

int RunFinishedBuild(const CliArgs& args, const HostContext& host, const std::string& projectFile) {
  TerminalMessageSink messages;
  std::unique_ptr<Project> project;
  FilmList films;
  if (ReadProjectFile(project, films, projectFile, messages) != 0) return kExitFailure;

  FinishedBuildRequest request;
  request.projectHostPath = projectFile;
  if (auto size = args.Get("--size")) {
    const std::optional<uint64_t> sectors = DiscSizeSectors(*size);
    if (!sectors) ThrowUsage("--size: \"" + *size + "\" is neither 4.7G nor a number of bytes");
    request.sizeSectors = *sectors;
  }
  if (auto iso = args.Get("--iso")) {
    if (iso->empty()) ThrowUsage("--iso needs a file name");
    request.isoHostPath = AbsoluteNormalHostPath(*iso);
  }
  if (auto output = args.Get("--output")) {
    if (output->empty()) ThrowUsage("--output needs a folder");
    request.outputHostFolder = AbsoluteNormalHostPath(*output);
  } else if (request.isoHostPath.empty()) {
    const std::string dos(FieldText(project->outputFolder));
    const std::optional<std::string> where =
        IsFullDosPath(dos) ? host.drives.ToHost(EnsureTrailingBackslash(dos)) : std::nullopt;
    if (!where) ThrowUsage("the project names no output folder; name the folder for the disc with --output DIR");
    if (DirectlyUnderRoot(*where))
      ThrowUsage("the project's output folder " + Cp932ToUtf8Lossy(dos) + " is " + *where +
                 ", directly under /; name the folder for the disc with --output DIR");
    request.outputHostFolder = *where;
  }
  request.replaceDisc = args.Has("--yes");
  request.keepTypedCodes = args.Has("--keep-typed-codes");
  request.jobs = IntegerOption(args, "--jobs", 0, 1, 256);
  request.pictureFolder = HostFolderOf(projectFile);
  request.pictureFound = [](std::string_view dosPath, const std::string& hostPath) {
    std::fprintf(stderr, "brambling build: %s is not there; using %s beside the project file\n",
                 Cp932ToUtf8Lossy(dosPath).c_str(), hostPath.c_str());
  };
  FinishedProgressLine progress;
  request.progress = [&](const FinishedProgress& p) { progress.Show(p); };
  request.note = [&](const std::string& line) { progress.Note(line); };
  request.reencode = args.Has("--reencode");
  TerminalBuildHost cancel;  // Ctrl-C
  request.cancelled = [] { return TerminalBuildHost::Interrupted(); };

  const FinishedBuildResult result = BuildFinishedDisc(*project, films, host, request);
  progress.End();
  cancel.Finish();
  switch (result.end) {
    case FinishedBuildEnd::Done:
      if (!request.outputHostFolder.empty()) std::printf("output folder: %s\n", request.outputHostFolder.c_str());
      if (!request.isoHostPath.empty()) std::printf("image: %s\n", request.isoHostPath.c_str());
      return kExitOk;
    case FinishedBuildEnd::Cancelled: std::fprintf(stderr, "%s\n", kCancelledText); return kExitInterrupted;
    case FinishedBuildEnd::DiscThere:
      std::fprintf(stderr, "%s\n%s\n", result.message.c_str(), result.reason.c_str());
      return kExitStoppedSilently;
    case FinishedBuildEnd::Failed: break;
  }
  std::fprintf(stderr, "%s\n", result.message.c_str());
  if (!result.reason.empty()) std::fprintf(stderr, "%s\n", result.reason.c_str());
  return kExitFailure;
}

int RunBuild(const CliArgs& args) {
  RequirePositional(args, {"PROJECT.prj"});
  const bool finished = args.Has("--finished");
  for (const char* option : {"--iso", "--size", "--keep-typed-codes", "--reencode", "--jobs"})
    if (!finished && args.Has(option)) ThrowUsage(std::string(option) + " goes with --finished");
  if (finished && args.Has("--trace")) ThrowUsage("--trace does not go with --finished");
  // The menu pages draw text: the rasteriser loads while the project is read.
  StartRasteriser();
  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;
  TemporaryFilesCleanup cleanup(host->programDirectory.host);
  if (finished) return RunFinishedBuild(args, *host, AbsoluteNormalHostPath(args.positional[0]));

  std::optional<bool> answer;
  if (args.Has("--yes")) answer = true;
  TerminalMessageSink messages(answer);
  const std::string projectFile = AbsoluteNormalHostPath(args.positional[0]);
  std::unique_ptr<Project> project;
  if (ReadProjectFile(project, projectFile, messages) != 0) return kExitFailure;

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
    {"build",
     "build PROJECT.prj [--output DIR] [--yes] [--trace] [--finished] [--iso FILE.iso] [--size 4.7G|BYTES] "
     "[--keep-typed-codes] [--reencode] [--jobs N] [--home DIR]",
     {"--yes", "--trace", "--finished", "--keep-typed-codes", "--reencode"},
     RunBuild}};

}  // namespace
}  // namespace brambling::cli

// brambling make-example OUT.prj [--home DIR]: writes the bundled example
// project, made by the program's own page store.
#include <cstdio>

#include "cli/cli_common.h"
#include "model/example_project.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/host_files.h"

namespace brambling::cli {

namespace {

std::string AbsoluteNormalPath(const std::string& path) {
  const std::optional<std::string> absolute = AbsoluteHostPath(path);
  return absolute ? LexicallyNormalHostPath(*absolute) : path;
}

int RunMakeExample(const CliArgs& args) {
  RequirePositional(args, {"OUT.prj"});
  std::optional<HostContext> context = HostContextFor(args);
  if (!context) return kExitFailure;
  std::unique_ptr<Project> project = NewZeroedProject();
  // The state of a fresh start with no preferences: start-up defaults, then
  // the main window's resets. The font list is left out so that the example
  // does not depend on the machine.
  ApplyStartupDefaults(*project, context->programDirectory.dos.c_str());
  ApplyMainWindowResets(*project);
  if (MakeExampleProject(*project) != 0) {
    std::fprintf(stderr, "brambling make-example: the example does not fit the page store\n");
    return kExitFailure;
  }
  // The title menu's background picture, beside the project file.
  const std::string projectFile = args.positional[0];
  const std::size_t slash = projectFile.find_last_of('/');
  const std::string picture =
      (slash == std::string::npos ? std::string() : projectFile.substr(0, slash + 1)) + "example_title.bmp";
  const std::optional<std::string> pictureDos = context->drives.ToDos(AbsoluteNormalPath(picture));
  if (pictureDos) UseExampleBackground(*project, *pictureDos);
  TerminalMessageSink sink;
  if (SaveProject(*project, context->drives, projectFile, sink) != kProjectFileOk) return kExitFailure;
  if (!pictureDos || !WriteExampleBackground(picture)) {
    std::fprintf(stderr, "brambling make-example: cannot write %s%s\n", picture.c_str(), HostFailureLine().c_str());
    return kExitFailure;
  }
  return kExitOk;
}

const CliCommandRegistrar kMakeExample{{"make-example", "make-example OUT.prj [--home DIR]", {}, RunMakeExample}};

}  // namespace
}  // namespace brambling::cli

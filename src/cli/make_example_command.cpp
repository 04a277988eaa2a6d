// brambling make-example OUT.prj [--home DIR]: writes the bundled example
// project, made by the program's own page store.
#include <cstdio>

#include "cli/cli_common.h"
#include "model/example_project.h"
#include "model/project.h"
#include "model/project_file.h"

namespace brambling::cli {

namespace {

int RunMakeExample(const CliArgs& args) {
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "usage: brambling %s\n", CliCommands()["make-example"].usage.c_str());
    return kExitUsage;
  }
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
  TerminalMessageSink sink;
  return SaveProject(*project, context->drives, args.positional[0], sink) == kProjectFileOk ? kExitOk : kExitFailure;
}

const CliCommandRegistrar kMakeExample{{"make-example", "make-example OUT.prj [--home DIR]", {}, RunMakeExample}};

}  // namespace
}  // namespace brambling::cli

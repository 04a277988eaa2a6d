// brambling export PROJECT.prj [--out FILE.json] [--fields-only] [--home DIR]:
// the whole project as text (docs/project-json.md), on stdout or into FILE.
// Host paths in it are relative to the text's folder (the working folder
// for stdout) when they lie inside it.
#include <cstdio>
#include <exception>
#include <string>

#include "cli/cli_common.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/host_files.h"
#include "project_text/project_json.h"

namespace brambling::cli {

namespace {

int RunExport(const CliArgs& args) {
  RequirePositional(args, {"PROJECT.prj"});
  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;
  TerminalMessageSink messages;
  std::unique_ptr<Project> project;
  FilmList films;
  int version = 0;
  if (ReadProjectFile(project, films, args.positional[0], messages, &version) != kProjectFileOk) return kExitFailure;

  const std::optional<std::string> out = args.Get("--out");
  const std::string outFile = out ? AbsoluteNormalHostPath(*out) : std::string();
  const ProjectJsonPlace place{host->drives, out ? HostFolderOf(outFile) : AbsoluteNormalHostPath("./")};
  ProjectExportOptions options;
  options.fileVersion = version;
  options.fieldsOnly = args.Has("--fields-only");
  options.films = &films;
  std::string text;
  try {
    text = ExportProjectJson(*project, place, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brambling export: %s\n", e.what());
    return kExitFailure;
  }
  if (!out) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
  }
  if (!ReplaceWholeFile(outFile, text.data(), text.size())) {
    std::fprintf(stderr, "brambling export: cannot write %s%s\n", out->c_str(), HostFailureLine().c_str());
    return kExitFailure;
  }
  return kExitOk;
}

const CliCommandRegistrar kExport{
    {"export", "export PROJECT.prj [--out FILE.json] [--fields-only] [--home DIR]", {"--fields-only"}, RunExport}};

}  // namespace
}  // namespace brambling::cli

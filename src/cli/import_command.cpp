// brambling import FILE.json --out PROJECT.prj [--home DIR]: a project file
// made from its text form (docs/project-json.md). The whole text is read and
// checked first; a mistake is reported with its place in the text and no
// file is written. The file is written under a temporary name and then
// renamed, so an existing PROJECT.prj is replaced whole or not at all.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/host_files.h"
#include "project_text/project_json.h"

namespace brambling::cli {

namespace {

int RunImport(const CliArgs& args) {
  RequirePositional(args, {"FILE.json"});
  if (!args.Has("--out")) ThrowUsage("--out PROJECT.prj is needed");
  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;
  const std::string jsonFile = AbsoluteNormalHostPath(args.positional[0]);
  const std::string outFile = AbsoluteNormalHostPath(*args.Get("--out"));

  const std::optional<std::vector<uint8_t>> text = jsonFile.empty() ? std::nullopt : ReadWholeFile(jsonFile);
  if (!text) {
    std::fprintf(stderr, "brambling import: cannot read %s%s\n", args.positional[0].c_str(), HostFailureLine().c_str());
    return kExitFailure;
  }
  const ProjectJsonPlace place{host->drives, HostFolderOf(jsonFile)};
  ProjectImportDefaults defaults;
  defaults.programDirectoryDos = host->programDirectory.dos;
  defaults.projectPathDos = host->drives.ToDos(outFile).value_or("");
  auto project = NewZeroedProject();
  const ProjectImportResult result = ImportProjectJson(
      std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), place, defaults, *project);
  if (!result.ok) {
    std::fprintf(stderr, "brambling import: %s: %s\n", args.positional[0].c_str(), result.error.c_str());
    return kExitFailure;
  }

  std::vector<char> file(kProjectFileSize);
  std::snprintf(file.data(), kProjectMagicSize + 1, "BRAMBLING%04XPRJ", static_cast<unsigned>(result.fileVersion));
  std::memcpy(file.data() + kProjectMagicSize, project.get(), kProjectSize);
  TerminalMessageSink messages;
  if (!ReplaceWholeFile(outFile, file.data(), file.size())) {
    messages.Error(kProjectCannotCreateMessage);
    return kExitFailure;
  }
  // The films go beside the project file (none: no sidecar).
  if (!WriteFilmSidecar(outFile, result.films)) {
    messages.Error(std::string(kProjectWriteErrorMessage) + HostFailureLine());
    return kExitFailure;
  }
  messages.Information(kProjectSavedMessage);
  return kExitOk;
}

const CliCommandRegistrar kImport{{"import", "import FILE.json --out PROJECT.prj [--home DIR]", {}, RunImport}};

}  // namespace
}  // namespace brambling::cli

// The build: one run turns the project into a complete VIDEO_TS folder.
// Output-folder checks and clean-up, the source list, the JPEG module, the
// commands, every builder in order, the copies of the main feature, the
// information files, and one exact message for every outcome. What the run
// would stop on before it writes (the JPEG module, a picture that cannot be
// read) is tried before the files of an earlier build are deleted, so that
// such a build keeps the last good disc.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "base/build_host.h"
#include "base/message_sink.h"
#include "disc/build_run.h"
#include "model/project.h"
#include "picture/picture_input.h"
#include "platform/host_paths.h"

namespace brambling {

struct MakeMenusRequest {
  // The text of the output-folder field (CP932, at most 260 bytes).
  std::string outputFolderText;
  // The six "16：9" check boxes (title menu, then the five title-set rows
  // from vtsScroll + 1); nullopt keeps menuAspect as it stands.
  std::optional<std::array<bool, 6>> wideBoxes;
  // 1: write DEBUG.TXT (the marker file's verdict).
  int debugLog = 0;
  // Full host path of the JPEG module; empty: beside the program.
  std::string jpegModulePath;
  // Pictures that moved: the host folder where a missing picture is also
  // looked for by its name (the project file's own), and who is told.
  std::string pictureFolder;
  PictureLoader::PictureFound pictureFound;
  // Trace lines also go here (as well as to DEBUG.TXT when that is on).
  TraceSink* traceAlso = nullptr;
  // Asked once the checks before the run have passed (the output folder,
  // the source list, the JPEG module and every picture the build loads)
  // and before anything in the output folder is deleted: the place for the
  // question about the check's findings. false stops the build without a
  // further message.
  std::function<bool()> confirmAfterChecks;
};

enum class BuildOutcome {
  Success,          // "正常終了しました." was shown
  Failed,           // an error (or the abort) was shown
  StoppedSilently,  // No to the delete question, nothing else shown
  AlreadyRunning,
};

// ClearOldOutput: go on; stop because the question was answered No (no
// message); stop after its own error message.
inline constexpr int kClearGoOn = 0;
inline constexpr int kClearDeclined = 1;
inline constexpr int kClearFailed = 2;
int ClearOldOutput(const HostContext& host, std::string_view workOutputFolder, MessageSink& messages);

BuildOutcome MakeMenus(Project& project, const HostContext& host, BuildRun& run, BuildHost& ui, MessageSink& messages,
                       const MakeMenusRequest& request);

}  // namespace brambling

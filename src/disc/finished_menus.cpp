#include "disc/finished_menus.h"

#include <algorithm>
#include <optional>

#include "base/build_host.h"
#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/build_messages.h"
#include "disc/build_run.h"
#include "mux/finished_menu_vob.h"
#include "mux/vob_builders.h"
#include "nav/button_command.h"
#include "platform/jpeg_module.h"

namespace brambling {

namespace {

class CancelHost : public BuildHost {
 public:
  explicit CancelHost(const std::function<bool()>& cancelled) : cancelled_(cancelled) {}
  void PumpWaitingMessages() override {}
  bool AbortRequested() const override { return cancelled_ && cancelled_(); }
  void DrawProgress(double, ProgressColour) override {}
  void SetStage(const char*) override {}

 private:
  const std::function<bool()>& cancelled_;
};

}  // namespace

DiscTargets FinishedDiscTargets(const Project& project, const FilmList& films, int titleSetCount) {
  DiscTargets disc = DiscTargetsOf(project);
  disc.titleSetCount = std::max(disc.titleSetCount, titleSetCount);
  disc.titlesPerTitleSet = 1;
  int chapters = 1;
  for (const auto& [vts, film] : films.byTitleSet)
    if (vts <= titleSetCount) chapters = std::max(chapters, static_cast<int>(film.chapterTicks.size()));
  disc.chapterLimit = std::min(chapters, kMaxTitleChapters);
  return disc;
}

// The pages through the menu builder in its finished profile (studio
// range), then re-timed.
FinishedMenuResult BuildFinishedMenus(Project& project, const HostContext& host, const FinishedMenuRequest& request,
                                      MenuLayout& layout) {
  FinishedMenuResult result;
  SetFieldText(project.workOutputFolder, request.discFolderDos);
  CompileButtonCommands(project, request.targets);
  BuildRun run;
  JpegModuleFailure failure = JpegModuleFailure::None;
  std::vector<std::string> tried{request.jpegModulePath};
  run.conversionLibrary = request.jpegModulePath.empty() ? JpegModule::LoadDefault(&failure, &tried)
                                                         : JpegModule::LoadFrom(request.jpegModulePath, &failure);
  if (!run.conversionLibrary) {
    result.ok = false;
    result.message =
        failure == JpegModuleFailure::NoEntryPoint ? std::string(kJpegModuleFormText) : JpegModuleNotFoundText(tried);
    return result;
  }
  PictureLoader loader(host, run.conversionLibrary.get());
  loader.SetMovedPictureFolder(request.pictureFolder, request.pictureFound);
  CancelHost ui(request.cancelled);
  VobBuilders builders(host, nullptr, run.vobs, ui, loader);
  builders.SetMenuProfile(MenuProfile::Finished);
  const int code = builders.BuildMenuVobs(project, layout);
  if (code == 0) {
    // Re-timed for a player: the mux rate, arrival before decoding, VOBU times, still headers.
    const std::optional<std::string> folder = host.drives.ToHost(request.discFolderDos);
    std::string error;
    if (!folder || !RetimeFinishedMenuVobs(layout, *folder, error)) {
      result.ok = false;
      result.message = kFinishedMenusFailureText;
      result.reason = folder ? error : request.discFolderDos + ": no host folder";
    }
    return result;
  }
  result.ok = false;
  if (code == kVobAborted) {
    result.cancelled = true;
    return result;
  }
  const bool vobCode = code >= kVobCannotCreate && code <= kVobShortWrite;
  const int domain = layout.highestDomain < 0 ? 0 : layout.highestDomain;
  const BuildMessage message = MenuStageMessage(
      code, layout.currentPageNumber, Cp932ToUtf8Lossy(vobCode ? run.vobs.lastVobName : builders.picturePath()),
      project.menuAspect[domain]);
  result.message = message.text;
  return result;
}

bool FinishedMenusCarrySilentAudio() { return false; }

}  // namespace brambling

#include "disc/build_driver.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/build_messages.h"
#include "disc/build_preflight.h"
#include "disc/vmg_information.h"
#include "disc/vts_information.h"
#include "mux/disc_file_names.h"
#include "mux/source_list.h"
#include "mux/vob_builders.h"
#include "mux/vobu_fixup.h"
#include "nav/button_command.h"
#include "platform/folder_access.h"
#include "platform/host_files.h"
#include "platform/jpeg_module.h"

namespace brambling {

namespace {

constexpr int kMaxMainFeatureHalfSeconds = 78408;
constexpr std::size_t kCopyBlock = 4 * 1024 * 1024;

std::string Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

bool HasOutputExtension(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext = SjisToUpper(name.substr(name.size() - 4));
  return ext == ".VOB" || ext == ".IFO" || ext == ".BUP";
}

std::string TitleVobName(std::string_view folder, int titleSetNumber) {
  return std::string(folder) + TitleSetFileName(titleSetNumber, 1, "VOB");
}

// Byte copy of title set v's main feature to title set v + 1, in 4 MiB blocks.
std::optional<std::string> CopyMainFeature(const HostContext& host, std::string_view folder, int v) {
  const std::string sourceName = TitleVobName(folder, v);
  const std::string targetName = TitleVobName(folder, v + 1);
  auto sourceHost = host.drives.ToHost(sourceName);
  std::optional<HostFile> source = sourceHost ? HostFile::OpenForReading(*sourceHost) : std::nullopt;
  if (!source) return CopySourceFailureText(Utf8(sourceName));
  auto targetHost = host.drives.ToHost(targetName);
  std::optional<HostFile> target = targetHost ? HostFile::CreateForWriting(*targetHost) : std::nullopt;
  if (!target) return CopyTargetFailureText(Utf8(targetName));
  std::vector<uint8_t> block(kCopyBlock);
  for (;;) {
    std::size_t got = source->Read(block.data(), block.size());
    if (got > 0 && !target->Write(block.data(), got)) return CopyWriteFailureText(Utf8(targetName));
    if (got < block.size()) break;
  }
  if (!target->Close()) return CopyWriteFailureText(Utf8(targetName));
  return std::nullopt;
}

// The steps of one MakeMenus call. Each returns nullopt to go on, or how
// the build ended (its message shown). Steps of the run proper (from
// StartRun on) also close the progress display and the run when they end it.
class Build {
 public:
  Build(Project& project, const HostContext& host, BuildRun& run, BuildHost& ui, MessageSink& messages,
        const MakeMenusRequest& request)
      : project_(project), host_(host), run_(run), ui_(ui), messages_(messages), request_(request) {}

  // A full path, created when missing; the work fields and the 16:9 boxes
  // stored.
  std::optional<BuildOutcome> PrepareOutputFolder() {
    SetFieldText(project_.outputFolder, request_.outputFolderText.substr(0, kPathSize - 1));
    std::string folder = EnsureTrailingBackslash(FieldText(project_.outputFolder));
    if (folder.size() < 3 || folder[1] != ':' || folder[2] != '\\')
      return Refuse(WithDriveMapLine(kOutputFolderNotFullText));
    if (folder.size() > 3) {
      std::string bare = folder.substr(0, folder.size() - 1);
      if (!DosFolderExists(host_.drives, bare)) {
        MakePath(host_.drives, bare);
        if (!DosFolderExists(host_.drives, bare)) return Refuse(FolderNotMadeText(bare));
      }
    }
    SetFieldText(project_.workInputFolder, EnsureTrailingBackslash(FieldText(project_.inputFolder)));
    SetFieldText(project_.workOutputFolder, folder);
    outputFolder_ = FieldText(project_.workOutputFolder);
    if (request_.wideBoxes) {
      const auto& boxes = *request_.wideBoxes;
      project_.menuAspect[0] = boxes[0] ? Aspect16x9 : Aspect4x3;
      int scroll = ClampInt(project_.vtsScroll, 0, 94);
      for (int row = 0; row < 5; ++row) project_.menuAspect[scroll + 1 + row] = boxes[1 + row] ? Aspect16x9 : Aspect4x3;
    }
    return std::nullopt;
  }

  // Why the output folder is not there after MakePath: a folder above it
  // that this user may not write to has its own message; anything else
  // (a file in the way, a drive that cannot be read) is "does not exist".
  std::string FolderNotMadeText(std::string_view folder) const {
    const std::optional<FolderBlocked> blocked = WhatBlocksFolder(host_.drives, folder);
    if (!blocked || blocked->why != FolderBlock::ReadOnlyFolder) return kOutputFolderMissingText;
    return OutputFolderReadOnlyText(Utf8(blocked->dosPath));
  }

  // TMP_FILE.lst when the main feature shows pictures, and its length.
  std::optional<BuildOutcome> ListMainFeaturePictures() {
    listFile_ = host_.SideFile(kFileListName);
    if (static_cast<uint32_t>(project_.mainFeatureSource) & 0x80000000u) {
      int count = MakeSourceList(host_, FieldText(project_.workInputFolder), project_.sourceListMode);
      if (count <= 0) return Refuse(SourceListFailureText(count));
    }
    run_.vobs.mainFeatureProgress.total = project_.mainFeatureLength;
    run_.vobs.mainFeatureProgress.current = 0;
    if (project_.mainFeatureLength > kMaxMainFeatureHalfSeconds) return Refuse(kMainFeatureTooLargeText);
    return std::nullopt;
  }

  // The question about the files of an earlier build, and their removal.
  std::optional<BuildOutcome> ClearOutputFolder() {
    switch (ClearOldOutput(host_, outputFolder_, messages_)) {
      case kClearGoOn: return std::nullopt;
      case kClearDeclined: return BuildOutcome::StoppedSilently;
      default: return BuildOutcome::Failed;  // after its own message
    }
  }

  std::optional<BuildOutcome> LoadJpegModule() {
    JpegModuleFailure failure = JpegModuleFailure::None;
    std::vector<std::string> tried{request_.jpegModulePath};
    run_.conversionLibrary = request_.jpegModulePath.empty() ? JpegModule::LoadDefault(&failure, &tried)
                                                             : JpegModule::LoadFrom(request_.jpegModulePath, &failure);
    if (run_.conversionLibrary) return std::nullopt;
    // Every full path looked at, so that a program copied away from its
    // module says where the module was expected.
    return Refuse(failure == JpegModuleFailure::NoEntryPoint ? std::string(kJpegModuleFormText)
                                                             : JpegModuleNotFoundText(tried));
  }

  // Every picture the run will load, with the JPEG module just loaded: the
  // first that cannot be read stops the build with the run's own message
  // before the output folder is touched. The menu pages are prepared from
  // here on (writing nothing), so that each background is read once: their
  // loads are the trial.
  std::optional<BuildOutcome> TryPictures() {
    loader_.emplace(host_, run_.conversionLibrary.get());
    loader_->SetMovedPictureFolder(request_.pictureFolder, request_.pictureFound);
    builders_.emplace(host_, nullptr, run_.vobs, ui_, *loader_);
    builders_->BeginMenuPages(project_, request_.debugLog == 1 || request_.traceAlso != nullptr);
    std::optional<BuildMessage> failure =
        FirstUnreadableBackground(project_, [this](int page) { return builders_->BackgroundCodeOf(page); });
    if (!failure) {
      PictureLoader loader(host_, run_.conversionLibrary.get());
      loader.SetMovedPictureFolder(request_.pictureFolder);
      failure = FirstUnreadableMainFeaturePicture(project_, listFile_, loader);
    }
    if (!failure) return std::nullopt;
    StopBeforeRun();
    messages_.Show(failure->title, MessageIcon::Warning, failure->text, MessageButtons::Ok);
    return BuildOutcome::Failed;
  }

  // The caller's question, then the files of an earlier build; the pages
  // begun and the module are let go when either stops the build.
  std::optional<BuildOutcome> ConfirmAndClear() {
    std::optional<BuildOutcome> stopped;
    if (request_.confirmAfterChecks && !request_.confirmAfterChecks())
      stopped = BuildOutcome::StoppedSilently;
    else
      stopped = ClearOutputFolder();
    if (stopped) StopBeforeRun();
    return stopped;
  }

  void StartRun() {
    ui_.SetStage(kBuildingStage);
    run_.Begin();
    run_.OpenDebugLog(host_, request_.debugLog, request_.traceAlso);
    CompileButtonCommands(project_);
    builders_->SetTraceSink(run_.trace());
  }

  // Every menu page into VIDEO_TS.VOB and VTS_nn_0.VOB.
  std::optional<BuildOutcome> BuildMenus() {
    run_.menuStage = 1;
    int code = builders_->BuildMenuVobs(project_, menus_);
    run_.menuStage = 0;
    run_.titleSetCount = menus_.highestDomain < 1 ? 1 : menus_.highestDomain;
    if (code == 0) return std::nullopt;
    const int domain = menus_.highestDomain < 0 ? 0 : menus_.highestDomain;
    return Show(
        MenuStageMessage(code, menus_.currentPageNumber, Utf8(VobOrPictureName(code)), project_.menuAspect[domain]));
  }

  // The main feature of title set 1, copied into the further title sets;
  // each title set's information file, then its VOBU pointers.
  std::optional<BuildOutcome> BuildTitleSets() {
    const DosToHost toHost = DosToHostThrough(host_.drives);
    titles_.resize(static_cast<std::size_t>(run_.titleSetCount));
    records_.resize(titles_.size());
    for (int v = 0; v < run_.titleSetCount; ++v) {
      TitleLayout& title = titles_[static_cast<std::size_t>(v)];
      if (v == 0) {
        if (auto stopped = BuildMainFeature(title)) return stopped;
      } else {
        if (auto error = CopyMainFeature(host_, outputFolder_, v)) return Fail(*error);
        title = titles_[0];
      }
      title.cellEndMarker = title.totalSectors;
      ComputeCellTimes(title, records_[static_cast<std::size_t>(v)]);
      std::string failedName;
      if (WriteVtsInformation(project_, menus_, title, records_[static_cast<std::size_t>(v)], v, run_.titleSetCount,
                              toHost, failedName) != 0) {
        run_.vtsIfoName = failedName;
        return Fail(VtsInformationFailureText(Utf8(failedName)));
      }
      ui_.SetStage(kFixupStage);
      int fixed = FixVobuPointers(host_.drives, outputFolder_, v, title, ui_);
      ui_.SetStage(kBuildingStage);
      if (fixed != 0) return Fail(kVobuFixupFailureText);
    }
    return std::nullopt;
  }

  // VIDEO_TS.IFO and VIDEO_TS.BUP from the title sets built.
  std::optional<BuildOutcome> WriteVideoManager() {
    std::vector<VmgTitleSet> titleSets;
    for (std::size_t v = 0; v < titles_.size(); ++v)
      titleSets.push_back(VmgTitleSetOf(titles_[v], records_[v].informationSectors));
    std::string failedName;
    int vmg = WriteVmgInformation(project_, menus_, titleSets, DosToHostThrough(host_.drives), failedName);
    if (vmg == 0) return std::nullopt;
    run_.vmgIfoName = failedName;
    return Fail(vmg == kVmgVtsInformationUnreadable ? VmgVtsInformationUnreadableText(Utf8(failedName))
                                                    : VmgInformationFailureText(Utf8(failedName)));
  }

  BuildOutcome Succeed() {
    run_.End();
    ui_.CloseProgress();
    messages_.Information(kSuccessText);
    return BuildOutcome::Success;
  }

 private:
  // Title set 1's VTS_01_1.VOB; the log and the JPEG module are done with
  // once it is written, and an empty one is removed.
  std::optional<BuildOutcome> BuildMainFeature(TitleLayout& title) {
    int code = builders_->BuildMainFeatureVob(project_, listFile_, title);
    run_.CloseDebugLog();
    loader_->SetJpegModule(nullptr);
    run_.ReleaseConversionLibrary();
    if (code != 0) return Show(MainStageMessage(code, Utf8(VobOrPictureName(code)), project_.mainFeatureAspect));
    auto vobHost = host_.drives.ToHost(TitleVobName(outputFolder_, 1));
    if (vobHost && HostFileSize(*vobHost) == uint64_t{0}) DeleteHostFile(*vobHost);
    return std::nullopt;
  }

  // The file a builder's code names: the VOB for the VOB codes, else the
  // input picture.
  std::string VobOrPictureName(int code) const {
    const bool vobCode = code >= kVobCannotCreate && code <= kVobShortWrite;
    return vobCode ? run_.vobs.lastVobName : builders_->picturePath();
  }

  // The pages in work are waited for before the module they decode with
  // is let go.
  void StopBeforeRun() {
    builders_.reset();
    loader_.reset();
    run_.ReleaseConversionLibrary();
  }

  // Before the run: the message alone.
  BuildOutcome Refuse(const std::string& text) {
    messages_.Error(text);
    return BuildOutcome::Failed;
  }
  // During the run. The cancelled run's box is titled "情報" but keeps the
  // exclamation icon.
  BuildOutcome Show(const BuildMessage& message) {
    run_.End();
    ui_.CloseProgress();
    messages_.Show(message.title, MessageIcon::Warning, message.text, MessageButtons::Ok);
    return BuildOutcome::Failed;
  }
  BuildOutcome Fail(const std::string& text) { return Show(BuildMessage{kErrorTitle, text}); }

  Project& project_;
  const HostContext& host_;
  BuildRun& run_;
  BuildHost& ui_;
  MessageSink& messages_;
  const MakeMenusRequest& request_;
  std::string outputFolder_;
  std::string listFile_;
  std::optional<PictureLoader> loader_;
  std::optional<VobBuilders> builders_;
  MenuLayout menus_;
  std::vector<TitleLayout> titles_;
  std::vector<TitleSetRecord> records_;
};

}  // namespace

int ClearOldOutput(const HostContext& host, std::string_view workOutputFolder, MessageSink& messages) {
  auto anyOutput = [&] {
    for (const FolderEntry& e : ListFolder(host.drives, workOutputFolder, "*.*"))
      if (HasOutputExtension(e.name)) return true;
    return false;
  };
  if (!anyOutput()) return kClearGoOn;
  if (!messages.AskYesNo(kOldOutputQuestion)) return kClearDeclined;
  for (const FolderEntry& e : ListFolder(host.drives, workOutputFolder, "*.*")) {
    if (!HasOutputExtension(e.name)) continue;
    const std::string path = std::string(workOutputFolder) + e.name;
    if (e.attributes & kAttrFolder) {
      messages.Error(OldOutputIsFolderText(Utf8(path)));
      return kClearFailed;
    }
    if (e.attributes & kAttrReadOnly) ClearDosReadOnly(host.drives, path);
    if (!DeleteDosFile(host.drives, path)) {
      messages.Error(OldOutputNotDeletedText(Utf8(path)));
      return kClearFailed;
    }
  }
  return kClearGoOn;
}

BuildOutcome MakeMenus(Project& project, const HostContext& host, BuildRun& run, BuildHost& ui, MessageSink& messages,
                       const MakeMenusRequest& request) {
  if (run.running) return BuildOutcome::AlreadyRunning;
  Build build(project, host, run, ui, messages, request);
  // Before the run: each check stops with its own message.
  if (auto stopped = build.PrepareOutputFolder()) return *stopped;
  if (auto stopped = build.ListMainFeaturePictures()) return *stopped;
  if (auto stopped = build.LoadJpegModule()) return *stopped;
  if (auto stopped = build.TryPictures()) return *stopped;
  if (auto stopped = build.ConfirmAndClear()) return *stopped;
  // The run: from here on every ending closes the progress display.
  build.StartRun();
  if (auto stopped = build.BuildMenus()) return *stopped;
  if (auto stopped = build.BuildTitleSets()) return *stopped;
  if (auto stopped = build.WriteVideoManager()) return *stopped;
  return build.Succeed();
}

}  // namespace brambling

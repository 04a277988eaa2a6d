#include "disc/build_driver.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/build_messages.h"
#include "disc/vmg_information.h"
#include "disc/vts_information.h"
#include "mux/disc_file_names.h"
#include "mux/source_list.h"
#include "mux/vob_builders.h"
#include "mux/vobu_fixup.h"
#include "nav/button_command.h"
#include "platform/host_files.h"
#include "platform/jpeg_module.h"

namespace brambling {

namespace {

constexpr int kMaxMainFeatureHalfSeconds = 78408;
constexpr std::size_t kCopyBlock = 4 * 1024 * 1024;
constexpr const char* kBuildingStage = "DVDｲﾒｰｼﾞ作成中";
constexpr const char* kFixupStage = "VOBUﾎﾟｲﾝﾀ更新中";
constexpr const char* kSuccessText = "正常終了しました.";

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
  if (!source) return "VOBファイルが作成できません（複製元異常）.\nファイル名：" + Utf8(sourceName);
  auto targetHost = host.drives.ToHost(targetName);
  std::optional<HostFile> target = targetHost ? HostFile::CreateForWriting(*targetHost) : std::nullopt;
  if (!target) return "VOBファイルが作成できません.\nファイル名：" + Utf8(targetName);
  std::vector<uint8_t> block(kCopyBlock);
  for (;;) {
    std::size_t got = source->Read(block.data(), block.size());
    if (got > 0 && !target->Write(block.data(), got)) {
      return "VOBファイルの書き込みでエラーが発生しました.\nファイル名：" + Utf8(targetName);
    }
    if (got < block.size()) break;
  }
  if (!target->Close()) return "VOBファイルの書き込みでエラーが発生しました.\nファイル名：" + Utf8(targetName);
  return std::nullopt;
}

}  // namespace

int ClearOldOutput(const HostContext& host, std::string_view workOutputFolder, MessageSink& messages) {
  auto anyOutput = [&] {
    for (const FolderEntry& e : ListFolder(host.drives, workOutputFolder, "*.*"))
      if (HasOutputExtension(e.name)) return true;
    return false;
  };
  if (!anyOutput()) return kClearGoOn;
  if (!messages.AskYesNo("出力先フォルダに『*.VOB,*.IFO,*.BUP』が既に存在します.\nこれらをすべて削除してよいですか？"))
    return kClearDeclined;
  for (const FolderEntry& e : ListFolder(host.drives, workOutputFolder, "*.*")) {
    if (!HasOutputExtension(e.name)) continue;
    const std::string path = std::string(workOutputFolder) + e.name;
    if (e.attributes & kAttrFolder) {
      messages.Error(Utf8(path) + " はフォルダです。削除できません.");
      return kClearFailed;
    }
    if (e.attributes & kAttrReadOnly) ClearDosReadOnly(host.drives, path);
    if (!DeleteDosFile(host.drives, path)) {
      messages.Error(Utf8(path) + " を削除できません.");
      return kClearFailed;
    }
  }
  return kClearGoOn;
}

BuildOutcome MakeMenus(Project& project, const HostContext& host, BuildRun& run, BuildHost& ui, MessageSink& messages,
                       const MakeMenusRequest& request) {
  if (run.running) return BuildOutcome::AlreadyRunning;

  // Output folder: a full path; missing levels are created.
  SetFieldText(project.outputFolder, request.outputFolderText.substr(0, kPathSize - 1));
  std::string folder = EnsureTrailingBackslash(FieldText(project.outputFolder));
  if (folder.size() < 3 || folder[1] != ':' || folder[2] != '\\') {
    messages.Error("出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください.");
    return BuildOutcome::Failed;
  }
  if (folder.size() > 3) {
    std::string bare = folder.substr(0, folder.size() - 1);
    if (!DosFolderExists(host.drives, bare)) {
      MakePath(host.drives, bare);
      if (!DosFolderExists(host.drives, bare)) {
        messages.Error("出力先フォルダは存在しません.");
        return BuildOutcome::Failed;
      }
    }
  }

  // Normalise.
  SetFieldText(project.workInputFolder, EnsureTrailingBackslash(FieldText(project.inputFolder)));
  SetFieldText(project.workOutputFolder, folder);
  const std::string outputFolder(FieldText(project.workOutputFolder));

  if (request.wideBoxes) {
    const auto& boxes = *request.wideBoxes;
    project.menuAspect[0] = boxes[0] ? Aspect16x9 : Aspect4x3;
    int scroll = ClampInt(project.vtsScroll, 0, 94);
    for (int row = 0; row < 5; ++row) project.menuAspect[scroll + 1 + row] = boxes[1 + row] ? Aspect16x9 : Aspect4x3;
  }

  // Source list of the main feature.
  const std::string listFile = host.SideFile(kFileListName);
  if (static_cast<uint32_t>(project.mainFeatureSource) & 0x80000000u) {
    int count = MakeSourceList(host, FieldText(project.workInputFolder), project.sourceListMode);
    switch (count) {
      case kSourceListNone: messages.Error("JPEG/BMPファイルがありません（本編）."); return BuildOutcome::Failed;
      case kSourceListTooManyFolders:
        messages.Error("サブフォルダの数が多過ぎます（本編）.");
        return BuildOutcome::Failed;
      case kSourceListDirListFailed:
        messages.Error("リストファイル（TMP_DIR.lst）が作成できません（本編）.");
        return BuildOutcome::Failed;
      case kSourceListFileListFailed:
        messages.Error("リストファイル（TMP_FILE.lst）が作成できません（本編）.");
        return BuildOutcome::Failed;
      default: break;
    }
  }

  run.vobs.mainFeatureProgress.total = project.mainFeatureLength;
  run.vobs.mainFeatureProgress.current = 0;
  if (project.mainFeatureLength > kMaxMainFeatureHalfSeconds) {
    messages.Error("DVDイメージのサイズが大き過ぎます（本編）.");
    return BuildOutcome::Failed;
  }

  // A stop after an error message is a failure, not a silent stop.
  switch (ClearOldOutput(host, outputFolder, messages)) {
    case kClearGoOn: break;
    case kClearDeclined: return BuildOutcome::StoppedSilently;
    default: return BuildOutcome::Failed;
  }

  JpegModuleFailure failure = JpegModuleFailure::None;
  std::vector<std::string> tried{request.jpegModulePath};
  run.conversionLibrary = request.jpegModulePath.empty() ? JpegModule::LoadDefault(&failure, &tried)
                                                         : JpegModule::LoadFrom(request.jpegModulePath, &failure);
  if (!run.conversionLibrary) {
    if (failure == JpegModuleFailure::NoEntryPoint) {
      messages.Error("DLLの形式が異常です.");
    } else {
      // Every full path looked at, so that a program copied away from its
      // module says where the module was expected.
      std::string text = std::string(kJpegModuleFileName) + "が見つかりません（またはロードできません）.";
      for (const std::string& path : tried) text += "\nファイル名：" + path;
      messages.Error(text);
    }
    return BuildOutcome::Failed;
  }

  // From here on every ending closes the progress display and the run.
  ui.SetStage(kBuildingStage);
  run.Begin();
  run.OpenDebugLog(host, request.debugLog, request.traceAlso);
  // The cancelled run's box is titled "情報" but keeps the exclamation icon.
  auto show = [&](const BuildMessage& message) {
    run.End();
    ui.CloseProgress();
    messages.Show(message.title, MessageIcon::Warning, message.text, MessageButtons::Ok);
    return BuildOutcome::Failed;
  };
  auto fail = [&](const std::string& text) { return show(BuildMessage{kErrorTitle, text}); };

  CompileButtonCommands(project);

  PictureLoader loader(host, run.conversionLibrary.get());
  loader.SetMovedPictureFolder(request.pictureFolder, request.pictureFound);
  VobBuilders builders(host, run.trace(), run.vobs, ui, loader);
  MenuLayout menus;
  run.menuStage = 1;
  int code = builders.BuildMenuVobs(project, menus);
  run.menuStage = 0;
  run.titleSetCount = menus.highestDomain < 1 ? 1 : menus.highestDomain;
  if (code != 0) {
    const int domain = menus.highestDomain < 0 ? 0 : menus.highestDomain;
    const bool vobCode = code >= kVobCannotCreate && code <= kVobShortWrite;
    return show(MenuStageMessage(code, menus.currentPageNumber,
                                 Utf8(vobCode ? run.vobs.lastVobName : builders.picturePath()),
                                 project.menuAspect[domain]));
  }

  const DosToHost toHost = DosToHostThrough(host.drives);
  std::vector<TitleLayout> titles(static_cast<std::size_t>(run.titleSetCount));
  std::vector<TitleSetRecord> records(titles.size());
  for (int v = 0; v < run.titleSetCount; ++v) {
    TitleLayout& title = titles[static_cast<std::size_t>(v)];
    if (v == 0) {
      code = builders.BuildMainFeatureVob(project, listFile, title);
      run.CloseDebugLog();
      loader.SetJpegModule(nullptr);
      run.ReleaseConversionLibrary();
      if (code != 0) {
        const bool vobCode = code >= kVobCannotCreate && code <= kVobShortWrite;
        return show(MainStageMessage(code, Utf8(vobCode ? run.vobs.lastVobName : builders.picturePath()),
                                     project.mainFeatureAspect));
      }
      auto vobHost = host.drives.ToHost(TitleVobName(outputFolder, 1));
      if (vobHost && HostFileSize(*vobHost) == uint64_t{0}) DeleteHostFile(*vobHost);
    } else {
      if (auto error = CopyMainFeature(host, outputFolder, v)) return fail(*error);
      title = titles[0];
    }
    title.cellEndMarker = title.totalSectors;
    ComputeCellTimes(title, records[static_cast<std::size_t>(v)]);
    std::string failedName;
    if (WriteVtsInformation(project, menus, title, records[static_cast<std::size_t>(v)], v, run.titleSetCount, toHost,
                            failedName) != 0) {
      run.vtsIfoName = failedName;
      return fail("IFOファイルが作成できません.\nファイル名：" + Utf8(failedName));
    }
    ui.SetStage(kFixupStage);
    int fixed = FixVobuPointers(host.drives, outputFolder, v, title, ui);
    ui.SetStage(kBuildingStage);
    if (fixed != 0) return fail("VOBファイルの作成に失敗しました（VOBUポインタ設定時）.");
  }

  std::vector<VmgTitleSet> titleSets;
  for (std::size_t v = 0; v < titles.size(); ++v)
    titleSets.push_back(VmgTitleSetOf(titles[v], records[v].informationSectors));
  std::string failedName;
  int vmg = WriteVmgInformation(project, menus, titleSets, toHost, failedName);
  if (vmg != 0) {
    run.vmgIfoName = failedName;
    return fail((vmg == kVmgVtsInformationUnreadable ? "IFOファイルが参照できません（VMG作成時）.\nファイル名："
                                                     : "IFOファイルが作成できません（VMG作成時）.\nファイル名：") +
                Utf8(failedName));
  }

  run.End();
  ui.CloseProgress();
  messages.Information(kSuccessText);
  return BuildOutcome::Success;
}

}  // namespace brambling

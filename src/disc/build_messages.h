// The texts of a build, as the build driver shows them: the checks before
// the run, the progress captions, one exact message for every way the run
// stops, and the one of success. File names are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brambling {

struct BuildMessage {
  std::string title;  // "エラー", or "情報" for a cancelled run
  std::string text;   // UTF-8
};

// A code of the menu stage (100 + a picture loader code, 201-204, 300).
// pageNumber is the 1-based number of the menu page being built, fileName
// (UTF-8) the input picture or VOB file the message names, menuAspect the
// aspect code of the domain being built (it picks the size limit of 108).
BuildMessage MenuStageMessage(int code, int pageNumber, std::string_view fileName, int menuAspect);

// A code of the main-feature stage (1, 100 + a picture loader code, 201-203,
// 300); fileName (UTF-8) the input picture or VOB file, mainFeatureAspect
// picks the size limit of 108.
BuildMessage MainStageMessage(int code, std::string_view fileName, int mainFeatureAspect);

// --- Settings --------------------------------------------------------------------

// The main feature's playback patterns (0..7), as the dialog lists them.
inline constexpr const char* kPlaybackPatternTexts[8] = {
    "次のﾀｲﾄﾙを再生  最後はﾀｲﾄﾙﾒﾆｭｰ",
    "次のﾀｲﾄﾙを再生  最後はﾙｰﾄﾒﾆｭｰ",
    "次のﾀｲﾄﾙを再生  最後は再生終了",
    "ｴﾝﾄﾞﾚｽ再生  ﾒﾆｭｰには戻らない",
    "ﾀｲﾄﾙ毎にﾀｲﾄﾙﾒﾆｭｰに戻る",
    "ﾀｲﾄﾙ毎にﾙｰﾄﾒﾆｭｰに戻る",
    "ﾀｲﾄﾙ毎に再生終了",
    "ﾀｲﾄﾙ内ﾘﾋﾟｰﾄ  ﾒﾆｭｰには戻らない",
};

// --- Before the run ------------------------------------------------------------

inline constexpr const char* kOutputFolderNotFullText =
    "出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください.";
// The line every "must be a full path" message ends with: how the drives
// of the project's paths map onto the host, and that host paths are taken.
inline constexpr const char* kDriveMapLine =
    "（C: はホームフォルダ, Z: は / を指します. / や ~/ で始まるパスもそのまま使えます.）";
// A full-path message with kDriveMapLine as its last line.
std::string WithDriveMapLine(std::string_view message);
inline constexpr const char* kOutputFolderMissingText = "出力先フォルダは存在しません.";
// The output folder could not be made: the folder above it that exists
// takes no new folders from this user (full DOS path, UTF-8).
std::string OutputFolderReadOnlyText(std::string_view blockingFolder);
inline constexpr const char* kMainFeatureTooLargeText = "DVDイメージのサイズが大き過ぎます（本編）.";
inline constexpr const char* kOldOutputQuestion =
    "出力先フォルダに『*.VOB,*.IFO,*.BUP』が既に存在します.\nこれらをすべて削除してよいですか？";
// An old output file that cannot go: a folder of that name, or one that
// cannot be deleted (path: its DOS path).
std::string OldOutputIsFolderText(std::string_view path);
std::string OldOutputNotDeletedText(std::string_view path);
// The picture list of the main feature could not be made (a negative code
// of MakeSourceList, or 0: no pictures).
std::string SourceListFailureText(int code);
// The JPEG module: not of the module's form, or not loaded from any of the
// full paths looked at.
inline constexpr const char* kJpegModuleFormText = "DLLの形式が異常です.";
std::string JpegModuleNotFoundText(const std::vector<std::string>& pathsTried);

// --- The run ---------------------------------------------------------------------

// Captions of the progress display.
inline constexpr const char* kBuildingStage = "DVDｲﾒｰｼﾞ作成中";
inline constexpr const char* kFixupStage = "VOBUﾎﾟｲﾝﾀ更新中";

// Copies of the main feature into the further title sets.
std::string CopySourceFailureText(std::string_view vobName);
std::string CopyTargetFailureText(std::string_view vobName);
std::string CopyWriteFailureText(std::string_view vobName);
// Information files, and the VOBU fix-up of a title set.
std::string VtsInformationFailureText(std::string_view ifoName);
std::string VmgVtsInformationUnreadableText(std::string_view ifoName);
std::string VmgInformationFailureText(std::string_view ifoName);
// The finished disc: a title whose layout its information file cannot
// describe (no cells or VOBUs, more than 99 chapters, sectors outside its
// VOB files), and the text for every code of WriteFinishedInformation
// (fileName: the host path it names).
std::string FinishedTitleUnusableText(std::string_view ifoName);
std::string FinishedInformationFailureText(int code, std::string_view fileName);
// The finished disc's menus could not be made or re-timed.
inline constexpr const char* kFinishedMenusFailureText = "メニューの作成でエラーが発生しました.";
inline constexpr const char* kVobuFixupFailureText = "VOBファイルの作成に失敗しました（VOBUポインタ設定時）.";

inline constexpr const char* kSuccessText = "正常終了しました.";

// --- The finished disc -------------------------------------------------------------

// How a finished build ends (its reason, a host path or what is wrong,
// follows on the next line).
inline constexpr const char* kFinishedDoneMessage = "ディスクを作成しました.";
inline constexpr const char* kFinishedCancelledMessage = "処理を中止しました.";
inline constexpr const char* kDiscThereMessage = "出力フォルダには前のディスクがあります.";
inline constexpr const char* kOutputNotEmptyMessage = "出力フォルダにディスク以外のファイルがあります.";
inline constexpr const char* kDiscTooLargeMessage = "ディスクに収まりません.";
inline constexpr const char* kFilmUnusableMessage = "映像ファイルが使えません.";
inline constexpr const char* kChapterPastFilmMessage = "チャプターが映像の長さを超えています.";
inline constexpr const char* kTypedCodeMessage = "プレーヤーが従えない直接指定のコマンドがあります.";
inline constexpr const char* kWorkFolderMessage = "作業フォルダが作成できません.";
inline constexpr const char* kDiscWriteMessage = "ディスクの書き込みでエラーが発生しました.";
inline constexpr const char* kIsoMessage = "ISOイメージが作成できません.";

}  // namespace brambling

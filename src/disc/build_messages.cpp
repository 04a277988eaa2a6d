#include "disc/build_messages.h"

#include <cstdio>

#include "base/aspect_code.h"
#include "disc/finished_information.h"
#include "mux/source_list.h"
#include "platform/jpeg_module.h"

namespace brambling {

namespace {

struct MessageRow {
  int code;
  const char* format;  // %d page number, %s file name
};

// Menu stage.
constexpr MessageRow kMenuStageMessages[] = {
    {101, "入力ファイルが見つかりません.\nメニュー画面No.：%d\nファイル名：%s"},
    {102, "JPEG→BMPの変換に失敗しました.\nメニュー画面No.：%d\nファイル名：%s"},
    {103, "入力ファイルが開けません.\nメニュー画面No.：%d\nファイル名：%s"},
    {104, "入力ファイルの読み込みでエラーが発生しました（BMPヘッダ異常）.\nメニュー画面No.：%d\nファイル名：%s"},
    {105, "入力ファイルの読み込みでエラーが発生しました（BMPヘッダ異常）.\nメニュー画面No.：%d\nファイル名：%s"},
    {106, "入力ファイルの内容が異常です（BMP形式ではありません）.\nメニュー画面No.：%d\nファイル名：%s"},
    {107, "入力ファイルの内容が異常です（RGB形式ではありません）.\nメニュー画面No.：%d\nファイル名：%s"},
    {109, "入力ファイルの読み込みでエラーが発生しました（パレット情報異常）.\nメニュー画面No.：%d\nファイル名：%s"},
    {110, "入力ファイルの内容が異常です（モノクロ，16色，256色，16M色以外）.\nメニュー画面No.：%d\nファイル名：%s"},
    {111, "入力ファイルの読み込みでエラーが発生しました（サイズ不足）.\nメニュー画面No.：%d\nファイル名：%s"},
    {201, "VOBファイルが作成できません.\nメニュー画面No.：%d\nファイル名：%s"},
    {202, "VOBファイルの作成で整合性エラーが発生しました（≠2KBの整数倍）.\nメニュー画面No.：%d\nファイル名：%s"},
    {203, "VOBファイルの書き込みでエラーが発生しました.\nメニュー画面No.：%d\nファイル名：%s"},
};
// 108, by the menu aspect of the domain: 1, 2 (4:3), any other (16:9).
constexpr const char* kTooLargeSquare =
    "入力ファイルは、2050×2050ドットより大きな画像です.\nメニュー画面No.：%d\nファイル名：%s";
constexpr const char* kTooLarge4x3 =
    "入力ファイルは、2400×1800ドットより大きな画像です.\nメニュー画面No.：%d\nファイル名：%s";
constexpr const char* kTooLarge16x9 =
    "入力ファイルは、2750×1550ドットより大きな画像です.\nメニュー画面No.：%d\nファイル名：%s";
constexpr const char* kHighlightTooComplex =
    "ハイライトパターンが作成できません."
    "\nメニューボタンの数を減らすか、ハイライト指定を『矩形領域』に設定してください.";
constexpr const char* kCancelled = "処理を中止しました.";
constexpr const char* kUnknownMenuError = "不明のエラーが発生しました.\nメニュー画面No.：%d";

std::string Format(const char* format, int pageNumber, std::string_view fileName) {
  const std::string name(fileName);
  const int n = std::snprintf(nullptr, 0, format, pageNumber, name.c_str());
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, format, pageNumber, name.c_str());
  return text;
}

// Main-feature stage: %s is the file name.
constexpr MessageRow kMainStageMessages[] = {
    {1, "リストファイル（%s）が開けません（本編作成時）."},
    {101, "入力ファイルが見つかりません（本編作成時）.\nファイル名：%s"},
    {102, "JPEG→BMPの変換に失敗しました（本編作成時）.\nファイル名：%s"},
    {103, "入力ファイルが開けません（本編作成時）.\nファイル名：%s"},
    {104, "入力ファイルの読み込みでエラーが発生しました（BMPヘッダ異常）（本編作成時）.\nファイル名：%s"},
    {105, "入力ファイルの読み込みでエラーが発生しました（BMPヘッダ異常）（本編作成時）.\nファイル名：%s"},
    {106, "入力ファイルの内容が異常です（BMP形式ではありません）（本編作成時）.\nファイル名：%s"},
    {107, "入力ファイルの内容が異常です（RGB形式ではありません）（本編作成時）.\nファイル名：%s"},
    {109, "入力ファイルの読み込みでエラーが発生しました（パレット情報異常）（本編作成時）.\nファイル名：%s"},
    {110, "入力ファイルの内容が異常です（モノクロ，16色，256色，16M色以外）（本編作成時）.\nファイル名：%s"},
    {111, "入力ファイルの読み込みでエラーが発生しました（サイズ不足）（本編作成時）.\nファイル名：%s"},
    {201, "VOBファイルが作成できません.\nファイル名：%s"},
    {202, "VOBファイルの作成で整合性エラーが発生しました（≠2KBの整数倍）（本編作成時）.\nファイル名：%s"},
    {203, "VOBファイルの書き込みでエラーが発生しました（本編作成時）.\nファイル名：%s"},
};
constexpr const char* kMainTooLargeSquare =
    "入力ファイルは、2050×2050ドットより大きな画像です（本編作成時）.\nファイル名：%s";
constexpr const char* kMainTooLarge4x3 =
    "入力ファイルは、2400×1800ドットより大きな画像です（本編作成時）.\nファイル名：%s";
constexpr const char* kMainTooLarge16x9 =
    "入力ファイルは、2750×1550ドットより大きな画像です（本編作成時）.\nファイル名：%s";
constexpr const char* kUnknownMainError = "不明のエラーが発生しました（本編作成時）.";

std::string FormatName(const char* format, std::string_view fileName) {
  const std::string name(fileName);
  const int n = std::snprintf(nullptr, 0, format, name.c_str());
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, format, name.c_str());
  return text;
}

}  // namespace

BuildMessage MainStageMessage(int code, std::string_view fileName, int mainFeatureAspect) {
  if (code == 300) return {"情報", kCancelled};
  if (code == 1) return {"エラー", FormatName(kMainStageMessages[0].format, "TMP_FILE.lst")};
  if (code == 108) {
    const char* format = mainFeatureAspect == AspectSquare
                             ? kMainTooLargeSquare
                             : (mainFeatureAspect == Aspect4x3 ? kMainTooLarge4x3 : kMainTooLarge16x9);
    return {"エラー", FormatName(format, fileName)};
  }
  for (const MessageRow& row : kMainStageMessages)
    if (row.code == code) return {"エラー", FormatName(row.format, fileName)};
  return {"エラー", kUnknownMainError};
}

BuildMessage MenuStageMessage(int code, int pageNumber, std::string_view fileName, int menuAspect) {
  if (code == 300) return {"情報", kCancelled};
  if (code == 204) return {"エラー", kHighlightTooComplex};
  if (code == 108) {
    const char* format =
        menuAspect == AspectSquare ? kTooLargeSquare : (menuAspect == Aspect4x3 ? kTooLarge4x3 : kTooLarge16x9);
    return {"エラー", Format(format, pageNumber, fileName)};
  }
  for (const MessageRow& row : kMenuStageMessages)
    if (row.code == code) return {"エラー", Format(row.format, pageNumber, fileName)};
  // The unknown-error text names the page only.
  const int n = std::snprintf(nullptr, 0, kUnknownMenuError, pageNumber);
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, kUnknownMenuError, pageNumber);
  return {"エラー", text};
}

namespace {

constexpr const char* kFileNameLine = "\nファイル名：";

}  // namespace

std::string OutputFolderReadOnlyText(std::string_view blockingFolder) {
  return "出力先フォルダが作成できません（書き込みが許可されていません）.\nフォルダ名：" + std::string(blockingFolder);
}

std::string WithDriveMapLine(std::string_view message) {
  std::string text(message);
  text += '\n';
  text += kDriveMapLine;
  return text;
}

std::string OldOutputIsFolderText(std::string_view path) {
  return std::string(path) + " はフォルダです。削除できません.";
}
std::string OldOutputNotDeletedText(std::string_view path) { return std::string(path) + " を削除できません."; }

std::string SourceListFailureText(int code) {
  switch (code) {
    case kSourceListNone: return "JPEG/BMPファイルがありません（本編）.";
    case kSourceListTooManyFolders: return "サブフォルダの数が多過ぎます（本編）.";
    case kSourceListDirListFailed: return "リストファイル（TMP_DIR.lst）が作成できません（本編）.";
    default: return "リストファイル（TMP_FILE.lst）が作成できません（本編）.";
  }
}

std::string JpegModuleNotFoundText(const std::vector<std::string>& pathsTried) {
  std::string text = std::string(kJpegModuleFileName) + "が見つかりません（またはロードできません）.";
  for (const std::string& path : pathsTried) text += kFileNameLine + path;
  return text;
}

std::string CopySourceFailureText(std::string_view vobName) {
  return "VOBファイルが作成できません（複製元異常）." + (kFileNameLine + std::string(vobName));
}
std::string CopyTargetFailureText(std::string_view vobName) {
  return "VOBファイルが作成できません." + (kFileNameLine + std::string(vobName));
}
std::string CopyWriteFailureText(std::string_view vobName) {
  return "VOBファイルの書き込みでエラーが発生しました." + (kFileNameLine + std::string(vobName));
}
std::string VtsInformationFailureText(std::string_view ifoName) {
  return "IFOファイルが作成できません." + (kFileNameLine + std::string(ifoName));
}
std::string VmgVtsInformationUnreadableText(std::string_view ifoName) {
  return "IFOファイルが参照できません（VMG作成時）." + (kFileNameLine + std::string(ifoName));
}
std::string VmgInformationFailureText(std::string_view ifoName) {
  return "IFOファイルが作成できません（VMG作成時）." + (kFileNameLine + std::string(ifoName));
}
std::string FinishedTitleUnusableText(std::string_view ifoName) {
  return "本編の構成が異常です（IFO作成時）." + (kFileNameLine + std::string(ifoName));
}

std::string FinishedInformationFailureText(int code, std::string_view fileName) {
  switch (code) {
    case kFinishedVtsNotCreated: return VtsInformationFailureText(fileName);
    case kFinishedVtsUnreadable: return VmgVtsInformationUnreadableText(fileName);
    case kFinishedVmgNotCreated: return VmgInformationFailureText(fileName);
    default: return FinishedTitleUnusableText(fileName);
  }
}

}  // namespace brambling

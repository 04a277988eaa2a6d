// Every text the model shows (UTF-8): the project file's questions and
// errors, its dialogs' filter, the films' sidecar, and the page store's
// limits ("エラー", warning, shown by the callers of the primitives).
#pragma once

namespace brambling {

// Project files.
inline constexpr const char* kHistoryQuestion = "前回終了時の編集内容を読み込みますか？";
inline constexpr const char* kProjectCannotOpenMessage = "プロジェクトファイルが開けません.";
inline constexpr const char* kProjectReadErrorMessage = "プロジェクトの読み込みでエラーが発生しました.";
inline constexpr const char* kProjectBadFormatMessage = "プロジェクトの形式が異常です.";
inline constexpr const char* kProjectWrongVersionMessage =
    "プロジェクトの形式が異常です.\n異なるバージョンのプロジェクトは使用できません.";
inline constexpr const char* kProjectCannotCreateMessage = "プロジェクトファイルが作成できません.";
inline constexpr const char* kProjectWriteErrorMessage = "プロジェクトの書き込みでエラーが発生しました.";
inline constexpr const char* kProjectSavedMessage = "プロジェクトを保存しました.";
inline constexpr const char* kProjectFileFilter = "ﾌﾟﾛｼﾞｪｸﾄ(*.prj)|*.prj";
// The films' sidecar could not be read; its reason follows on a line.
inline constexpr const char* kFilmListBrokenMessage = "映像ファイルの一覧が読めません.\n映像なしで開きます.";

// The menus of a title set by MenuKind (KindRoot .. KindAngle), as the
// editor's title and the check name them.
inline constexpr const char* kMenuKindNames[5] = {"ルートメニュー", "チャプターメニュー", "音声メニュー",
                                                  "字幕メニュー", "アングルメニュー"};

// The page store's limits.
inline constexpr const char* kPageLimitMessage = "ページ数が規定値（128）を超えました.";
inline constexpr const char* kMenuItemLimitMessage = "メニュー項目数が規定値（1024）を超えました.";  // main window
inline constexpr const char* kMenuButtonTotalMessage = "メニューボタンの総数が規定値（1024）を越えました.";  // editor
inline constexpr const char* kLabelLimitMessage = "ラベルは16個を越えて作成できません.";
inline constexpr const char* kLinkButtonLimitMessage = "リンクボタンは4個を越えて作成できません.";
inline constexpr const char* kMenuButtonLimitMessage = "メニューボタンは36個を越えて作成できません.";
inline constexpr const char* kButtonSumLimitMessage =
    "ボタンは36個を越えて作成できません（メニューボタン＋リンクボタンの合計≦36）.";

}  // namespace brambling

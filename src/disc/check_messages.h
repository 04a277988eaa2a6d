// The texts of the check ("点検", `brambling check`): the words that name a
// finding's page and item, the words for what a command names, and one
// sentence for every kind of finding. All UTF-8, in the program's language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/project.h"
#include "nav/vm_commands.h"

namespace brambling {

// --- Words -------------------------------------------------------------------------

// "ルートメニュー" ... "アングルメニュー" for a MenuKind.
const char* CheckMenuKindName(int kind);
// "ページ 3（VTS 1 ルートメニュー 1/2）", "ページ 1（タイトルメニュー 1/1）".
std::string CheckPageWords(int page, int domain, int titleSet, int menuKind, int pageInMenu, int menuPages);
inline constexpr const char* kCheckProjectWord = "プロジェクト";
// "ラベル 3", "メニューボタン 2", "リンクボタン 1" (index 0-based).
std::string CheckLabelWords(int index);
std::string CheckMenuButtonWords(int index);
std::string CheckLinkButtonWords(int index);
inline constexpr const char* kCheckBackgroundWord = "背景";
inline constexpr const char* kCheckMenuWord = "メニュー";
inline constexpr const char* kCheckFirstPlayWord = "First Play";
// "タイトル 2 の再生後" (title 1-based).
std::string CheckTitleEndWords(int title);
// "VTS 2 の映像": the film of a title set (1-based).
std::string CheckFilmWords(int titleSet);
inline constexpr const char* kCheckMainFeatureWord = "本編";
inline constexpr const char* kCheckJpegModuleWord = "JPEGモジュール";
inline constexpr const char* kCheckPageWord = "ページ";
inline constexpr const char* kCheckSettingsWord = "設定";
// Between the page, the item and the sentence of a finding's line.
inline constexpr const char* kCheckLineSeparator = "：";

// printf into a string, for the texts of the check.
std::string CheckFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "30 02 00 00 00 07 00 00".
std::string CheckHexText(const NavCommand& bytes);
// What a button's category names, in the words of its lists.
std::string CheckTargetText(int category, int parameter1, int parameter2);
// Where a jump of First Play or of a title's end (titleSet: its own title
// set) leads.
std::string CheckJumpText(const NavCommand& bytes, int titleSet);

// --- Sentences ---------------------------------------------------------------------

// A build message the build will stop with, on one line.
std::string BuildStopsText(std::string_view message);
std::string JpegModuleStopsText(bool noEntryPoint);

std::string MissingTargetText(std::string_view target);
// stream: 0 audio, 1 subtitle, 2 angle.
std::string SelectionOnlyText(std::string_view target, int stream);
std::string NoTitleSetHereText(std::string_view target);
std::string LastPageInsteadText(int pageNumber, int menuPages);
std::string TypedJumpWrongDomainText(const NavCommand& bytes);
std::string TypedJumpMissingText(const NavCommand& bytes);
// A title-set menu category naming title `title` of a title set with
// `titles` titles.
std::string MenuTitleMissingText(int title, int titleSet, int titles);
// " 前ﾍﾟｰｼﾞ" on a menu's first page, " 次ﾍﾟｰｼﾞ" on its last.
inline constexpr const char* kSelfLinkOnFirstPageText =
    "メニューの最初のページのため, 前ページへのボタンはこのページに留まります.";
inline constexpr const char* kSelfLinkOnLastPageText =
    "メニューの最後のページのため, 次ページへのボタンはこのページに留まります.";

inline constexpr const char* kBlindPageNotAllowedText =
    "ブラインドにできるのはプロジェクトの最初のページとルートメニューの最初のページだけです. "
    "このページは通常のページとして表示されます.";
inline constexpr const char* kBlindPageWithoutButtonsText =
    "ブラインドページにメニューボタンがないため, 通常のページとして表示されます.";
inline constexpr const char* kUnreachablePageText = "このページへはどのボタンからも First Play からも移れません.";
inline constexpr const char* kUnopenedMenuText = "このメニューはどのボタンからも First Play からも開けません.";

// The films of the finished disc (hostPath: the film's host path;
// times as FilmTimeText writes them).
std::string FilmUnreadableText(std::string_view hostPath, std::string_view problem);
std::string FilmNoVideoText(std::string_view hostPath);
std::string ChapterPastEndText(std::string_view chapterTime, std::string_view filmLength, std::string_view hostPath);
// "8.00": a bit rate in Mbit/s with two decimals.
std::string MbitText(int64_t bitsPerSecond);
// The films leave less than the lowest video rate on the disc.
std::string FilmsDoNotFitText(int64_t videoRate);

inline constexpr const char* kOutsideFrameText = "画面（720×480）からはみ出しています.";
// by, bx: the TV border's height and width in dots.
std::string InTvBorderText(int by, int bx);
std::string TextDoesNotFitText(int textWidth, int textHeight, int boxWidth, int boxHeight);
std::string TextTooWideText(int textWidth, int boxWidth);
std::string TextTooTallText(int textHeight, int boxHeight);
// other: the item's words ("メニューボタン 1").
std::string OverlappingButtonsText(std::string_view other);

inline constexpr const char* kLabelPictureTooLargeText = "ラベルの画像が大きすぎるため表示されません.";
// firstLine: the first line of the build's message for the picture.
std::string LabelPictureUnreadableText(std::string_view firstLine);
// message: the build's message, on one line.
std::string SubpictureTooLargeText(std::size_t bytes, std::string_view message);

std::string FirstPlayRedirectedText(std::string_view wanted, std::string_view built);
// built: where the title's end goes instead; ends: it ends the playback.
std::string TitleEndRedirectedText(int title, std::string_view wanted, std::string_view built, bool ends);

std::string TooManyChaptersText(int chapters);
std::string TitleCountAboveTitlesText(int titleCount, int titles);

}  // namespace brambling

#include "disc/check_messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "disc/build_messages.h"
#include "model/model_messages.h"
#include "nav/button_command.h"
#include "platform/jpeg_module.h"

namespace brambling {

std::string CheckFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

namespace {

constexpr auto Printf = CheckFormat;

constexpr const char* kStreamNames[3] = {"音声", "字幕", "アングル"};

std::string Joined(std::string_view a, std::string_view b) {
  std::string text(a);
  text += b;
  return text;
}

}  // namespace

const char* CheckMenuKindName(int kind) { return kind >= 0 && kind < 5 ? kMenuKindNames[kind] : "種類不明のメニュー"; }

std::string CheckPageWords(int page, int domain, int titleSet, int menuKind, int pageInMenu, int menuPages) {
  const std::string menu = domain == TitleMenu ? std::string("タイトルメニュー")
                                               : Printf("VTS %d %s", titleSet, CheckMenuKindName(menuKind));
  return Printf("ページ %d（%s %d/%d）", page + 1, menu.c_str(), pageInMenu, menuPages);
}

std::string CheckLabelWords(int index) { return Printf("ラベル %d", index + 1); }
std::string CheckMenuButtonWords(int index) { return Printf("メニューボタン %d", index + 1); }
std::string CheckLinkButtonWords(int index) { return Printf("リンクボタン %d", index + 1); }
std::string CheckTitleEndWords(int title) { return Printf("タイトル %d の再生後", title); }
std::string CheckFilmWords(int titleSet) { return Printf("VTS %d の映像", titleSet); }

std::string CheckHexText(const NavCommand& c) {
  return Printf("%02X %02X %02X %02X %02X %02X %02X %02X", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

std::string CheckTargetText(int category, int p1, int p2) {
  switch (category) {
    case PlayTitle: return Printf("タイトル %d", p1 + 1);
    case PlayVtsTitle: return Printf("VTS内タイトル %d", p1 + 1);
    case PlayVtsChapter: return Printf("VTS内タイトル %d のチャプター %d", p1 + 1, p2 + 1);
    case TitleMenuOrVmgmPgc: return p1 == 0 ? std::string("タイトルメニュー") : Printf("VMGM PGC %d", p1);
    case RootMenu:
    case ChapterMenu:
    case AudioMenu:
    case SubtitleMenu:
    case AngleMenu: return Printf("VTS %d の%s", (p1 + 1) & 0xFF, kMenuKindNames[category - RootMenu]);
    case PageOrPgc: return Printf("PGC %d", (p2 + 1) & 0xFF);
    case SelectAudio:
    case SelectSubtitle:
    case SelectAngle: return Printf("PGC %d", p2);
    default: return CheckHexText(NavCommand{});
  }
}

std::string CheckJumpText(const NavCommand& bytes, int titleSet) {
  if (bytes[0] == 0x30 && bytes[1] == 0x01) return "再生終了";
  if (bytes[0] == 0x30 && bytes[1] == 0x02) return Printf("タイトル %d", bytes[5]);
  if (bytes[0] == 0x30 && (bytes[1] == 0x06 || bytes[1] == 0x08)) {
    if (bytes[5] == 0x42) return "タイトルメニュー";
    if ((bytes[5] & 0xC0) == 0x80) {
      // JumpSS names the title set in byte 4; CallSS (a title's end) calls
      // its own title set's menu, byte 4 being the resume cell.
      const int set = bytes[1] == 0x06 && bytes[4] != 0 ? bytes[4] : titleSet;
      for (int k = 0; k < 5; ++k)
        if (bytes[5] == VtsMenuEntryOfKind(k)) return Printf("VTS %d の%s", set, kMenuKindNames[k]);
    }
  }
  return CheckHexText(bytes);
}

std::string BuildStopsText(std::string_view message) { return Joined("ビルドは次のメッセージで止まります: ", message); }

std::string JpegModuleStopsText(bool noEntryPoint) {
  return BuildStopsText(noEntryPoint ? std::string(kJpegModuleFormText) : JpegModuleNotFoundText({}));
}

std::string FilmUnreadableText(std::string_view hostPath, std::string_view problem) {
  return "映像ファイルが開けないか、デコードできません: " + std::string(hostPath) + ": " + std::string(problem);
}

std::string FilmNoVideoText(std::string_view hostPath) { return Joined("映像ファイルに映像がありません: ", hostPath); }

std::string ChapterPastEndText(std::string_view chapterTime, std::string_view filmLength, std::string_view hostPath) {
  return "チャプター " + std::string(chapterTime) + " が映像の長さ " + std::string(filmLength) +
         " を超えています: " + std::string(hostPath);
}

std::string MbitText(int64_t bitsPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bitsPerSecond) / 1e6);
  return text;
}

std::string FilmsDoNotFitText(int64_t videoRate) {
  return "映像がディスクに収まりません (平均 " + MbitText(videoRate) + " Mbit/s、2.00 Mbit/s 以上が必要です)";
}

std::string MissingTargetText(std::string_view target) {
  return "飛び先（" + std::string(target) + "）はディスクにありません. ボタンはこのページに留まります.";
}

std::string SelectionOnlyText(std::string_view target, int stream) {
  return "飛び先（" + std::string(target) + "）はディスクにありません. " + kStreamNames[std::clamp(stream, 0, 2)] +
         "を選ぶだけで, ボタンはこのページに留まります.";
}

std::string NoTitleSetHereText(std::string_view target) {
  return "タイトルメニューには自分のVTSがないため, 飛び先（" + std::string(target) +
         "）へは移れません. ボタンはこのページに留まります.";
}

std::string LastPageInsteadText(int pageNumber, int menuPages) {
  return Printf("ページ %d はこのメニューにありません（%d ページ）. メニューの最後のページへ移ります.", pageNumber,
                menuPages);
}

std::string TypedJumpWrongDomainText(const NavCommand& bytes) {
  return "入力したコマンド（" + CheckHexText(bytes) +
         "）はこのメニューからは実行できない飛び先です. プレーヤーが止まることがあります.";
}

std::string TypedJumpMissingText(const NavCommand& bytes) {
  return "入力したコマンド（" + CheckHexText(bytes) +
         "）の飛び先はディスクにありません. プレーヤーが止まることがあります.";
}

std::string MenuTitleMissingText(int title, int titleSet, int titles) {
  return Printf(
      "VTS内タイトル %d は VTS %d にありません（VTSのタイトルは %d つです）. "
      "メニューは開きますが, ほかのオーサリングソフトがこのディスクを読めないことがあります.",
      title, titleSet, titles);
}

std::string InTvBorderText(int by, int bx) {
  return Printf("TVの不可視領域（上下 %d ドット, 左右 %d ドット）にかかっています.", by, bx);
}

std::string TextDoesNotFitText(int textWidth, int textHeight, int boxWidth, int boxHeight) {
  return Printf("文字列が枠に収まりません（文字列 %d×%d ドット, 枠 %d×%d ドット）.", textWidth, textHeight, boxWidth,
                boxHeight);
}

std::string TextTooWideText(int textWidth, int boxWidth) {
  return Printf("文字列が枠の幅に収まりません（文字列 %d ドット, 枠 %d ドット）.", textWidth, boxWidth);
}

std::string TextTooTallText(int textHeight, int boxHeight) {
  return Printf("文字列が枠の高さに収まりません（文字列 %d ドット, 枠 %d ドット）.", textHeight, boxHeight);
}

std::string OverlappingButtonsText(std::string_view other) {
  return std::string(other) + " と重なっています. プレーヤーではどちらのボタンを選んでいるかが曖昧になります.";
}

std::string LabelPictureUnreadableText(std::string_view firstLine) {
  return "ラベルの画像が読めないため表示されません（" + std::string(firstLine) + "）.";
}

std::string SubpictureTooLargeText(std::size_t bytes, std::string_view message) {
  return Printf("ボタンのハイライトの副映像が %zu バイトになり, 64,000 バイトを超えます. ", bytes) +
         BuildStopsText(message);
}

std::string FirstPlayRedirectedText(std::string_view wanted, std::string_view built) {
  return "First Play の飛び先（" + std::string(wanted) + "）はディスクにありません. ディスクは" + std::string(built) +
         "から始まります.";
}

std::string TitleEndRedirectedText(int title, std::string_view wanted, std::string_view built, bool ends) {
  const std::string instead = ends ? std::string("再生を終了します.") : std::string(built) + "へ移ります.";
  return Printf("タイトル %d の再生後の飛び先（", title) + std::string(wanted) + "）はディスクにありません. 代わりに" +
         instead;
}

std::string TooManyChaptersText(int chapters) {
  return Printf(
      "本編は %d チャプターになります. DVD のタイトルは 99 チャプターまでのため, "
      "100 番目からのチャプターは 99 番目のチャプターに含まれます.",
      chapters);
}

std::string TitleCountAboveTitlesText(int titleCount, int titles) {
  return Printf("タイトル数 %d はディスクのタイトル数 %d より多いため, タイトル %d の次はタイトル 1 になります.",
                titleCount, titles, titles);
}

}  // namespace brambling

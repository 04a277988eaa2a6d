// The check before the build ("点検", `brambling check`): everything the
// build will make differently from the project, and everything on the disc
// that will surprise the author, each finding with its page, item and a
// sentence in the program's language. It reads the project and its
// pictures and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/film_list.h"
#include "nav/button_command.h"

#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

namespace film {
struct ProbeResult;
}  // namespace film

enum class FindingKind {
  // Buttons (changesButton):
  MissingTarget,         // the disc lacks the target: the button keeps its page
  SelectionOnly,         // a stream selection whose chain the disc lacks: only the selection
  NoTitleSetHere,        // "the current title set" on the title menu: the page is kept
  LastPageInstead,       // " 指定ﾍﾟｰｼﾞ" past the menu's pages: its last page
  TypedJumpMissing,      // a typed code names what the disc lacks
  TypedJumpWrongDomain,  // a typed code makes a jump its page's domain cannot make
  // Surprises on a button (changesButton false):
  MenuTitleMissing,  // a title-set menu category names a title its title set lacks
  SelfLink,          // " 前ﾍﾟｰｼﾞ" on a menu's first page, " 次ﾍﾟｰｼﾞ" on its last: the page itself
  // Where the disc starts and where titles end (changesButton false):
  FirstPlayRedirected,  // First Play names what the disc lacks: it starts elsewhere
  TitleEndRedirected,   // the playback pattern calls a menu the disc lacks
  BlindPageShown,       // a blind page without menu buttons shows as an ordinary page
  // Pages nothing opens:
  UnreachablePage,
  UnopenedMenu,
  // Layout:
  OverlappingButtons,
  OutsideFrame,
  InTvBorder,
  TextDoesNotFit,
  // What stops the build or goes missing on the disc:
  JpegModuleMissing,
  BackgroundUnreadable,
  LabelPictureUnreadable,
  SubpictureTooLarge,
  MainFeaturePictureUnreadable,
  // Main-feature settings:
  TooManyChapters,
  TitleCountAboveTitles,
  // Films of the finished disc (CheckFilms):
  FilmUnreadable,  // cannot be opened or decoded
  FilmNoVideo,     // holds no video stream
  ChapterPastEnd,  // a chapter mark at or past the film's end
  DiscDoesNotFit,  // not even at the lowest average video rate
};

// The item a finding is about.
enum class FindingItem {
  None,        // the project or the page as a whole
  Label,       // index: the label (0-based)
  MenuButton,  // index: the menu button (0-based)
  LinkButton,  // index: the link button (0-based)
  Background,  // the page's background picture
  Menu,        // the menu that starts at the page
  FirstPlay,
  TitleEnd,     // index: the title (1-based) whose end it is
  MainFeature,  // the main-feature settings
  JpegModule,
  Film,  // index: the title set (1-based) whose film it is
};

struct CheckFinding {
  int page = -1;       // 0-based index in the page store; -1: the project as a whole
  int domain = 0;      // TitleMenu or TitleSet
  int titleSet = 0;    // 1..99 on title-set pages, 0 on the title menu
  int menuKind = 0;    // MenuKind on title-set pages
  int pageInMenu = 0;  // 1-based position of the page in its menu
  int menuPages = 0;   // pages of that menu
  FindingItem item = FindingItem::None;
  int index = 0;
  FindingKind kind = FindingKind::MissingTarget;
  // A button on the disc will not do what its command says (the build asks
  // "続行しますか？" when there is any).
  bool changesButton = false;
  std::string text;  // UTF-8, in the program's language
};

struct CheckOptions {
  // Full host path of the JPEG module; empty: the one the build loads.
  std::string jpegModulePath;
  // Only the findings of buttons that will not do what their commands say
  // (changesButton): what the question before a build lists, without
  // rendering a page or loading a picture.
  bool changedButtonsOnly = false;
  // The disc the buttons are checked against; nullopt: the one `brambling
  // build` makes of the project (the finished disc passes its own).
  std::optional<DiscTargets> targets;
};

// The finished disc's films: each film as the film helper probes it (a film
// that cannot be opened or decoded, no video stream, chapter marks past the
// end) and whether the titles fit sizeSectors at an average video rate of
// 2.0 Mbit/s. Findings of the project as a whole, by title set.
struct FilmProbeSummary {
  bool opened = false;
  std::string problem;  // the helper's message and reason when not opened
  bool hasVideo = false;
  int64_t durationTicks = 0;
  std::vector<std::string> audioCodecs;
  std::vector<int> audioChannels;
  std::vector<int> audioSampleRates;
  std::vector<int64_t> audioBitRates;
};
using FilmProber = std::function<FilmProbeSummary(const std::string& hostPath)>;
// What the check needs of one answer of the film helper's probe.
FilmProbeSummary FilmProbeSummaryOf(const film::ProbeResult& probed);
// The film helper's probe.
FilmProbeSummary ProbeFilmForCheck(const std::string& hostPath);
std::vector<CheckFinding> CheckFilms(const Project& project, const FilmList& films, uint64_t sizeSectors,
                                     const FilmProber& probe = ProbeFilmForCheck);

// In page order, project-wide findings last.
std::vector<CheckFinding> CheckProject(const Project& project, const HostContext& host,
                                       const CheckOptions& options = {});

// "ページ 3（VTS 1 ルートメニュー 1/2）", "ページ 1（タイトルメニュー 1/1）", or
// "プロジェクト".
std::string FindingPageText(const CheckFinding& finding);
// "menu button 2", "link button 1", "label 3", "background", "menu",
// "First Play", "title 2 end", "main feature", "JPEG module", or "page".
std::string FindingItemText(const CheckFinding& finding);
// One line: "page…: item…: text".
std::string FindingLine(const CheckFinding& finding);

}  // namespace brambling

// brambling check PROJECT.prj [--json] [--home DIR]: what the build will
// make differently from the project and what will surprise its author, one
// finding a line ("ページ…：項目…：text"), or with --json one object with the
// list. Exit 0 with no findings, 1 with findings (or when the project file
// cannot be read: its message on stderr).
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/sjis.h"
#include "cli/cli_common.h"
#include "disc/disc_check.h"
#include "disc/finished_build.h"
#include "disc/finished_menus.h"
#include "model/project.h"
#include "model/project_file.h"

namespace brambling::cli {

namespace {

// The returned names are the "kind" values of the --json output, so renaming one changes what
// readers of that output see. The switch has no default, which lets a compiler with switch
// warnings point at a FindingKind that has no name yet.
const char* KindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::MissingTarget: return "missingTarget";
    case FindingKind::SelectionOnly: return "selectionOnly";
    case FindingKind::NoTitleSetHere: return "noTitleSetHere";
    case FindingKind::LastPageInstead: return "lastPageInstead";
    case FindingKind::TypedJumpMissing: return "typedJumpMissing";
    case FindingKind::TypedJumpWrongDomain: return "typedJumpWrongDomain";
    case FindingKind::MenuTitleMissing: return "menuTitleMissing";
    case FindingKind::SelfLink: return "selfLink";
    case FindingKind::FirstPlayRedirected: return "firstPlayRedirected";
    case FindingKind::TitleEndRedirected: return "titleEndRedirected";
    case FindingKind::BlindPageShown: return "blindPageShown";
    case FindingKind::UnreachablePage: return "unreachablePage";
    case FindingKind::UnopenedMenu: return "unopenedMenu";
    case FindingKind::OverlappingButtons: return "overlappingButtons";
    case FindingKind::OutsideFrame: return "outsideFrame";
    case FindingKind::InTvBorder: return "inTvBorder";
    case FindingKind::TextDoesNotFit: return "textDoesNotFit";
    case FindingKind::JpegModuleMissing: return "jpegModuleMissing";
    case FindingKind::BackgroundUnreadable: return "backgroundUnreadable";
    case FindingKind::LabelPictureUnreadable: return "labelPictureUnreadable";
    case FindingKind::SubpictureTooLarge: return "subpictureTooLarge";
    case FindingKind::MainFeaturePictureUnreadable: return "mainFeaturePictureUnreadable";
    case FindingKind::TooManyChapters: return "tooManyChapters";
    case FindingKind::TitleCountAboveTitles: return "titleCountAboveTitles";
    case FindingKind::FilmUnreadable: return "filmUnreadable";
    case FindingKind::FilmNoVideo: return "filmNoVideo";
    case FindingKind::ChapterPastEnd: return "chapterPastEnd";
    case FindingKind::DiscDoesNotFit: return "discDoesNotFit";
  }
  // Reached when the value matches none of the cases; without it the function would run off its
  // end with no return value.
  return "unknown";
}

// The page number is stored from 0, negative when the finding belongs to no page: 0 is written as
// 1, -1 as null. The texts have to be UTF-8, because dump() in RunCheck throws on anything else.
nlohmann::json FindingJson(const CheckFinding& f) {
  nlohmann::json j = {{"kind", KindName(f.kind)},
                      {"changesButton", f.changesButton},
                      {"page", f.page < 0 ? nlohmann::json(nullptr) : nlohmann::json(f.page + 1)},
                      {"item", FindingItemText(f)},
                      {"text", f.text},
                      {"line", FindingLine(f)}};
  // Without a page these keys are left out, not set to null. pageInMenu goes out as stored,
  // without the + 1 that "page" gets.
  if (f.page >= 0) {
    j["domain"] = f.domain;
    j["vts"] = f.titleSet;
    j["menuKind"] = f.menuKind;
    j["pageInMenu"] = f.pageInMenu;
    j["menuPages"] = f.menuPages;
  }
  return j;
}

int RunCheck(const CliArgs& args) {
  RequirePositional(args, {"PROJECT.prj"});
  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;
  TerminalMessageSink messages;
  std::unique_ptr<Project> project;
  FilmList films;
  if (ReadProjectFile(project, films, args.positional[0], messages) != kProjectFileOk) return kExitFailure;
  // This limit reaches only CheckFilms. A wrong --size is noticed after the project has been read,
  // so an unreadable project ends with 1 even if the size is wrong too.
  uint64_t sizeSectors = kSingleLayerSectors;
  if (auto size = args.Get("--size")) {
    const std::optional<uint64_t> sectors = DiscSizeSectors(*size);
    // ThrowUsage does not return, so sectors holds a value when it is dereferenced below.
    if (!sectors) ThrowUsage("--size: \"" + *size + "\" is neither 4.7G nor a number of bytes");
    sizeSectors = *sectors;
  }

  // With films the buttons are checked against the finished disc they make.
  CheckOptions options;
  if (!films.empty()) options.targets = FinishedDiscTargets(*project, films, FinishedTitleSetCount(*project, films));
  std::vector<CheckFinding> findings = CheckProject(*project, *host, options);
  // Film findings follow the project's, and both output forms keep that order. The loop keeps the
  // returned list alive, so its elements can be moved from.
  for (CheckFinding& f : CheckFilms(*project, films, sizeSectors)) findings.push_back(std::move(f));
  if (args.Has("--json")) {
    // Made an array explicitly: a default json value is null, and a project with no findings has
    // to give [].
    nlohmann::json list = nlohmann::json::array();
    for (const CheckFinding& f : findings) list.push_back(FindingJson(f));
    const nlohmann::json out = {{"project", args.positional[0]}, {"count", findings.size()}, {"findings", list}};
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    for (const CheckFinding& f : findings) std::printf("%s\n", FindingLine(f).c_str());
  }
  // With --json, stdout separates the two meanings of status 1: the object is printed only when
  // the project could be read.
  return findings.empty() ? kExitOk : kExitFailure;
}

// Registers during static initialisation. The usage text also decides which options are accepted,
// so an option read in RunCheck has to appear in it.
const CliCommandRegistrar kCheck{
    {"check", "check PROJECT.prj [--json] [--size 4.7G|BYTES] [--home DIR]", {"--json"}, RunCheck}};

}  // namespace
}  // namespace brambling::cli

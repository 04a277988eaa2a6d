// brambling check PROJECT.prj [--json] [--home DIR]: what the build will
// make differently from the project and what will surprise its author, one
// finding a line ("page…: item…: text"), or with --json one object with the
// list. Exit 0 with no findings, 1 with findings (or when the project file
// cannot be read: its message on stderr).
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/sjis.h"
#include "cli/cli_common.h"
#include "disc/disc_check.h"
#include "model/project.h"
#include "model/project_file.h"

namespace brambling::cli {

namespace {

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
  }
  return "unknown";
}

nlohmann::json FindingJson(const CheckFinding& f) {
  nlohmann::json j = {{"kind", KindName(f.kind)},
                      {"changesButton", f.changesButton},
                      {"page", f.page < 0 ? nlohmann::json(nullptr) : nlohmann::json(f.page + 1)},
                      {"item", FindingItemText(f)},
                      {"text", f.text},
                      {"line", FindingLine(f)}};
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
  std::unique_ptr<Project> project = NewZeroedProject();
  if (ReadProjectFile(*project, args.positional[0], messages) != kProjectFileOk) return kExitFailure;

  const std::vector<CheckFinding> findings = CheckProject(*project, *host);
  if (args.Has("--json")) {
    nlohmann::json list = nlohmann::json::array();
    for (const CheckFinding& f : findings) list.push_back(FindingJson(f));
    const nlohmann::json out = {{"project", args.positional[0]}, {"count", findings.size()}, {"findings", list}};
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    for (const CheckFinding& f : findings) std::printf("%s\n", FindingLine(f).c_str());
  }
  return findings.empty() ? kExitOk : kExitFailure;
}

const CliCommandRegistrar kCheck{{"check", "check PROJECT.prj [--json] [--home DIR]", {"--json"}, RunCheck}};

}  // namespace
}  // namespace brambling::cli

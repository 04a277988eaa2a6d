// brambling info PROJECT.prj [--json] [--home DIR]: what a project file
// holds, read by the same reader the program uses. Paths are shown as the
// project keeps them (DOS) and as the host names them through the drive map.
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "cli/cli_common.h"
#include "model/page_store.h"
#include "model/project.h"
#include "model/project_file.h"

namespace brambling::cli {

namespace {

template <std::size_t N>
std::string Utf8Field(const char (&field)[N]) {
  return Cp932ToUtf8Lossy(FieldText(field));
}

// The host path of a DOS path field: "" for an empty one, "?" when no drive
// of the map holds it.
std::string HostOf(const DriveMap& drives, std::string_view dos) {
  if (dos.empty()) return {};
  std::optional<std::string> host = drives.ToHost(dos);
  return host ? *host : "?";
}

template <std::size_t N>
nlohmann::json HostJson(const DriveMap& drives, const char (&field)[N]) {
  const std::string_view dos = FieldText(field);
  std::optional<std::string> host = dos.empty() ? std::nullopt : drives.ToHost(dos);
  return host ? nlohmann::json(*host) : nlohmann::json(nullptr);
}

// The DOS form, then the host form in brackets.
template <std::size_t N>
std::string BothForms(const DriveMap& drives, const char (&field)[N]) {
  const std::string host = HostOf(drives, FieldText(field));
  return Utf8Field(field) + (host.empty() ? "" : " (" + host + ")");
}

std::string CommandHex(const SlotCommand& c) {
  char text[3 * 8];
  for (int i = 0; i < 8; ++i) std::snprintf(text + 3 * i, 4, i < 7 ? "%02X " : "%02X", c.command[i]);
  return text;
}

struct MenuRun {
  int domain;
  int64_t vts;  // vtsIndex + 1 of any stored value, without wrapping
  int kind, pages, firstPage;
};

// Runs of consecutive pages of one menu, in page-store order.
std::vector<MenuRun> MenuRuns(const Project& project) {
  std::vector<MenuRun> runs;
  for (int p = 0; p < project.pageCount; ++p) {
    const MenuPage& page = project.pages[p];
    const bool title = page.domain == TitleMenu;
    MenuRun run{page.domain, title ? 0 : int64_t{page.vtsIndex} + 1, title ? 0 : page.kind, 1, p};
    if (!runs.empty()) {
      MenuRun& last = runs.back();
      if (last.domain == run.domain && last.vts == run.vts && last.kind == run.kind) {
        ++last.pages;
        continue;
      }
    }
    runs.push_back(run);
  }
  return runs;
}

nlohmann::json ButtonJson(const Project& project, int slot) {
  const SlotCommand& c = project.slotCommand[slot];
  return {{"name", Utf8Field(project.slotText[slot])},
          {"category", c.category},
          {"parameter1", c.parameter1},
          {"parameter2", c.parameter2},
          {"command", CommandHex(c)},
          {"fontSize", project.slotFontSize[slot]}};
}

nlohmann::json PageJson(const Project& project, const DriveMap& drives, int p) {
  const MenuPage& page = project.pages[p];
  const int first = FirstSlotOf(project, p);
  nlohmann::json labels = nlohmann::json::array();
  for (int i = 0; i < page.labelCount; ++i)
    labels.push_back({{"text", Utf8Field(project.slotText[first + i])},
                      {"x", page.labelX[i]},
                      {"y", page.labelY[i]},
                      {"width", page.labelWidth[i]},
                      {"height", page.labelHeight[i]},
                      {"picture", Utf8Field(project.slotPath[first + i])},
                      {"pictureHost", HostJson(drives, project.slotPath[first + i])}});
  nlohmann::json links = nlohmann::json::array();
  for (int i = 0; i < page.linkButtonCount; ++i) links.push_back(ButtonJson(project, first + kLinkSlotBase + i));
  nlohmann::json menus = nlohmann::json::array();
  for (int i = 0; i < page.menuButtonCount; ++i) menus.push_back(ButtonJson(project, first + kMenuSlotBase + i));
  return {{"domain", page.domain},
          {"vtsIndex", page.vtsIndex},
          {"kind", page.kind},
          {"background", page.background},
          {"backgroundPath", Utf8Field(page.backgroundPath)},
          {"backgroundPathHost", HostJson(drives, page.backgroundPath)},
          {"firstPlay", page.firstPlay},
          {"blind", page.blind},
          {"firstSlot", first},
          {"labelCount", page.labelCount},
          {"menuButtonCount", page.menuButtonCount},
          {"linkButtonCount", page.linkButtonCount},
          {"forcedSelect", page.menuButtons.forcedSelect},
          {"labels", labels},
          {"menuButtons", menus},
          {"linkButtons", links}};
}

nlohmann::json FontsJson(const Project& project) {
  nlohmann::json fonts = nlohmann::json::array();
  for (int i = 0; i < project.fontCount; ++i) fonts.push_back(Utf8Field(project.fontNames[i]));
  return fonts;
}

nlohmann::json SettingsJson(const Project& p, const DriveMap& drives) {
  nlohmann::json aspects = nlohmann::json::array();
  for (int32_t a : p.menuAspect) aspects.push_back(a);
  return {{"menuAspect", aspects},
          {"mainFeatureAspect", p.mainFeatureAspect},
          {"sourceListMode", p.sourceListMode},
          {"pictureQuality", p.pictureQuality},
          {"qualityTendency", p.qualityTendency},
          {"mainFeatureLength", p.mainFeatureLength},
          {"chapterInterval", p.chapterInterval},
          {"firstPlaySetting", p.firstPlaySetting},
          {"playbackPattern", p.playbackPattern},
          {"titleCount", p.titleCount},
          {"mainFeatureSource", p.mainFeatureSource},
          {"overscanMargin", p.overscanMargin},
          {"overscanMarginX", p.overscanMarginX},
          {"strictBitLimit", p.strictBitLimit},
          {"brightness", p.brightness},
          {"contrast", p.contrast},
          {"saturation", p.saturation},
          {"workInputFolder", Utf8Field(p.workInputFolder)},
          {"inputFolder", Utf8Field(p.inputFolder)},
          {"workOutputFolder", Utf8Field(p.workOutputFolder)},
          {"outputFolder", Utf8Field(p.outputFolder)},
          {"lastButtonTextFile", Utf8Field(p.lastButtonTextFile)},
          {"lastLabelTextFile", Utf8Field(p.lastLabelTextFile)},
          {"inputFolderHost", HostJson(drives, p.inputFolder)},
          {"outputFolderHost", HostJson(drives, p.outputFolder)},
          {"fonts", FontsJson(p)}};
}

const char* KindName(int domain, int kind) {
  static const char* const kNames[5] = {"root menu", "chapter menu", "audio menu", "subtitle menu", "angle menu"};
  if (domain == TitleMenu) return "title menu";
  return kind >= 0 && kind < 5 ? kNames[kind] : "menu of unknown kind";
}

void PrintSummary(const Project& project, const DriveMap& drives, int version) {
  const MenuPageCounts counts = CountMenuPages(project);
  std::printf("project file version %04X\n", version);
  std::printf("project path: %s\n", BothForms(drives, project.projectPath).c_str());
  std::printf("pages: %d, slots used: %d of %d\n", project.pageCount, SlotsInUse(project), kSlotCapacity);
  std::printf("title menu pages: %d", counts.titlePages);
  if (counts.firstPlayPage) std::printf(", First Play page: %d", counts.firstPlayPage);
  std::printf("\nmenus:\n");
  for (const MenuRun& run : MenuRuns(project)) {
    std::string where = run.domain == TitleMenu ? "" : "VTS " + std::to_string(run.vts) + " ";
    std::printf("  %-24s %d page%s from page %d\n", (where + KindName(run.domain, run.kind)).c_str(), run.pages,
                run.pages == 1 ? "" : "s", run.firstPage + 1);
    for (int p = run.firstPage; p < run.firstPage + run.pages; ++p) {
      const MenuPage& page = project.pages[p];
      std::printf("    page %d: \"%s\", %d label%s, %d menu button%s, %d link button%s\n", p + 1,
                  Utf8Field(project.slotText[FirstSlotOf(project, p)]).c_str(), page.labelCount,
                  page.labelCount == 1 ? "" : "s", page.menuButtonCount, page.menuButtonCount == 1 ? "" : "s",
                  page.linkButtonCount, page.linkButtonCount == 1 ? "" : "s");
      if (static_cast<uint32_t>(page.background) & 0x80000000u)
        std::printf("      background: %s\n", BothForms(drives, page.backgroundPath).c_str());
      const int first = FirstSlotOf(project, p);
      for (int i = 0; i < page.labelCount; ++i)
        if (static_cast<uint32_t>(page.labelBackColour[i]) & 0x80000000u)
          std::printf("      label %d picture: %s\n", i + 1, BothForms(drives, project.slotPath[first + i]).c_str());
    }
  }
  std::printf("title menu aspect: %s\n", project.menuAspect[0] == Aspect16x9 ? "16:9" : "4:3");
  std::printf("input folder: %s\n", BothForms(drives, project.inputFolder).c_str());
  std::printf("output folder: %s\n", BothForms(drives, project.outputFolder).c_str());
  std::printf("fonts:");
  for (int i = 0; i < project.fontCount; ++i)
    std::printf("%s %s", i ? "," : "", Utf8Field(project.fontNames[i]).c_str());
  std::printf("\n");
}

double Seconds(int64_t ticks) { return static_cast<double>((ticks + 45) / 90) / 1000.0; }

void PrintFilms(const FilmList& films) {
  if (films.empty()) {
    std::printf("films: none\n");
    return;
  }
  for (const auto& [vts, film] : films.byTitleSet) {
    std::printf("title set %d film: %s\n", vts, film.hostPath.c_str());
    std::printf("  duration %s, aspect %s, %zu chapter%s:", FilmTimeText(film.durationTicks).c_str(),
                FilmAspectName(film.aspect), film.chapterTicks.size(), film.chapterTicks.size() == 1 ? "" : "s");
    for (int64_t t : film.chapterTicks) std::printf(" %s", FilmTimeText(t).c_str());
    std::printf("\n");
  }
}

nlohmann::json FilmsJson(const FilmList& films) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [vts, film] : films.byTitleSet) {
    nlohmann::json chapters = nlohmann::json::array();
    for (int64_t t : film.chapterTicks) chapters.push_back(Seconds(t));
    list.push_back({{"vts", vts},
                    {"video", film.hostPath},
                    {"duration", Seconds(film.durationTicks)},
                    {"chapters", chapters},
                    {"durationTicks", film.durationTicks},
                    {"chapterTicks", film.chapterTicks},
                    {"aspect", FilmAspectName(film.aspect)}});
  }
  return list;
}

int RunInfo(const CliArgs& args) {
  RequirePositional(args, {"PROJECT.prj"});
  std::optional<HostContext> host = HostContextFor(args);
  if (!host) return kExitFailure;
  TerminalMessageSink sink;
  std::unique_ptr<Project> project;
  FilmList films;
  int version = 0;
  if (ReadProjectFile(project, films, args.positional[0], sink, &version) != kProjectFileOk) return kExitFailure;

  if (!args.Has("--json")) {
    PrintSummary(*project, host->drives, version);
    PrintFilms(films);
    return kExitOk;
  }
  const MenuPageCounts counts = CountMenuPages(*project);
  char versionText[8];
  std::snprintf(versionText, sizeof versionText, "%04X", version);
  nlohmann::json menus = nlohmann::json::array();
  for (const MenuRun& run : MenuRuns(*project))
    menus.push_back({{"domain", run.domain},
                     {"vts", run.vts},
                     {"kind", run.kind},
                     {"pages", run.pages},
                     {"firstPage", run.firstPage}});
  nlohmann::json pages = nlohmann::json::array();
  for (int p = 0; p < project->pageCount; ++p) pages.push_back(PageJson(*project, host->drives, p));
  nlohmann::json out = {
      {"version", versionText},
      {"projectPath", Utf8Field(project->projectPath)},
      {"projectPathHost", HostJson(host->drives, project->projectPath)},
      {"pageCount", project->pageCount},
      {"slotsUsed", SlotsInUse(*project)},
      {"titleMenuPages", counts.titlePages},
      {"firstPlayPage", counts.firstPlayPage ? nlohmann::json(counts.firstPlayPage) : nlohmann::json(nullptr)},
      {"vtsScroll", project->vtsScroll},
      {"clipboardFull", project->clipboardFull},
      {"menus", menus},
      {"pages", pages},
      {"settings", SettingsJson(*project, host->drives)},
      {"fonts", FontsJson(*project)},
      {"films", FilmsJson(films)},
  };
  std::printf("%s\n", out.dump(2).c_str());
  return kExitOk;
}

const CliCommandRegistrar kInfo{{"info", "info PROJECT.prj [--json] [--home DIR]", {"--json"}, RunInfo}};

}  // namespace
}  // namespace brambling::cli

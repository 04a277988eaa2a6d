// VIDEO_TS.IFO of the finished disc, and the information files of a whole
// disc in the order a build writes them: every title set's, then the video
// manager's, which reads the title sets' attributes back.
#include "disc/finished_information.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "disc/information_files.h"
#include "mux/disc_file_names.h"

namespace brambling {

namespace {

// The host folder's names as they stand.
std::optional<std::string> AsHostPath(std::string_view path) { return std::string(path); }

std::string InFolder(const std::string& hostFolder, const std::string& name) {
  if (hostFolder.empty() || hostFolder.back() == '/') return hostFolder + name;
  return hostFolder + "/" + name;
}

}  // namespace

std::vector<uint8_t> BuildFinishedVmgInformation(const Project& project, const MenuLayout& menus,
                                                 const std::vector<FinishedTitleLayout>& titles,
                                                 const std::vector<uint32_t>& vtsSectors,
                                                 const std::vector<VtsAttributes>& attributes,
                                                 const FinishedDiscSettings& settings) {
  std::vector<VmgTitleSet> titleSets;
  for (std::size_t v = 0; v < titles.size(); ++v) {
    VmgTitleSet set;
    set.informationSectors = v < vtsSectors.size() ? vtsSectors[v] : 0;
    set.chapterCount = static_cast<int>(titles[v].cells.size());  // nr_of_ptts: a cell per chapter
    set.titleSectors = FinishedTitleSectors(titles[v]);
    titleSets.push_back(set);
  }
  VmgRules rules;
  rules.regionMask = settings.regionMask;
  rules.menuAudioStreams = settings.menuSilentAc3 && menus.domains[0].pageCount > 0 ? 1 : 0;
  // One sequential program chain; jump, link and call commands in its pre
  // and post commands and in the title domain; chapter search and time play
  // permitted (the user operation bits 0).
  rules.titleType = 0x14;
  rules.menuChains.studioRangePalette = true;
  rules.menuChains.audioControl0 = rules.menuAudioStreams > 0 ? 0x8000 : 0x0000;
  return BuildVmgInformation(project, menus, titleSets, attributes, rules);
}

int WriteFinishedInformation(const Project& project, const MenuLayout& menus,
                             const std::vector<FinishedTitleLayout>& titles, const FinishedDiscSettings& settings,
                             const std::string& hostFolder, std::string& failedName, std::string* problem) {
  const int titleSetCount = static_cast<int>(titles.size());
  if (titleSetCount < 1 || titleSetCount > kDomainCount - 1) {
    failedName = InFolder(hostFolder, VideoManagerFileName("IFO"));
    if (problem) *problem = std::to_string(titleSetCount) + " title sets (1 to 99)";
    return kFinishedTitleUnusable;
  }
  for (int v = 0; v < titleSetCount; ++v) {
    const std::string wrong = FinishedTitleProblem(titles[v]);
    if (!wrong.empty()) {
      failedName = InFolder(hostFolder, TitleSetFileName(v + 1, 0, "IFO"));
      if (problem) *problem = wrong;
      return kFinishedTitleUnusable;
    }
  }

  std::vector<uint32_t> vtsSectors;
  for (int v = 0; v < titleSetCount; ++v) {
    const std::string ifo = InFolder(hostFolder, TitleSetFileName(v + 1, 0, "IFO"));
    std::vector<uint8_t> file = BuildFinishedVtsInformation(project, menus, titles[v], v, titleSetCount, settings);
    if (file.empty()) {
      failedName = ifo;
      return kFinishedVtsNotCreated;
    }
    if (!WriteInformationPair(file, ifo, InFolder(hostFolder, TitleSetFileName(v + 1, 0, "BUP")), AsHostPath,
                              failedName))
      return kFinishedVtsNotCreated;
    vtsSectors.push_back(static_cast<uint32_t>(file.size() / kSectorSize));
  }

  std::vector<VtsAttributes> attributes;
  for (int v = 0; v < titleSetCount; ++v) {
    const std::string ifo = InFolder(hostFolder, TitleSetFileName(v + 1, 0, "IFO"));
    std::optional<std::vector<uint8_t>> bytes =
        ReadInformationRange(ifo, kVtsAttributesOffset, kVtsAttributesSize, AsHostPath);
    if (!bytes) {
      failedName = ifo;
      return kFinishedVtsUnreadable;
    }
    VtsAttributes block;
    std::memcpy(block.data(), bytes->data(), kVtsAttributesSize);
    attributes.push_back(block);
  }

  const std::string ifo = InFolder(hostFolder, VideoManagerFileName("IFO"));
  std::vector<uint8_t> file = BuildFinishedVmgInformation(project, menus, titles, vtsSectors, attributes, settings);
  if (file.empty()) {
    failedName = ifo;
    return kFinishedVmgNotCreated;
  }
  if (!WriteInformationPair(file, ifo, InFolder(hostFolder, VideoManagerFileName("BUP")), AsHostPath, failedName))
    return kFinishedVmgNotCreated;
  return kFinishedInformationWritten;
}

}  // namespace brambling

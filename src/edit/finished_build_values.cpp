#include "edit/finished_build_values.h"

#include <algorithm>
#include <regex>

#include "edit/edit_messages.h"

namespace brambling {

std::optional<FinishedProgressView> ParseFinishedProgressLine(const std::string& line) {
  static const std::regex kLine(
      R"(^(.+?)(?: title set (\d+)/(\d+))? (\d+)% elapsed ([0-9:-]+) remaining ([0-9:-]+)\s*$)");
  std::smatch m;
  if (!std::regex_match(line, m, kLine)) return std::nullopt;
  FinishedProgressView view;
  view.stage = m[1].str();
  if (m[2].matched) {
    view.titleSet = std::stoi(m[2].str());
    view.titleSets = std::stoi(m[3].str());
  }
  view.percent = std::min(100, std::stoi(m[4].str()));
  view.elapsed = m[5].str();
  view.remaining = m[6].str();
  return view;
}

std::string FinishedStageText(const std::string& stage) {
  for (const auto& [name, shown] : kFinishedStageWords)
    if (stage == name) return shown;
  return stage;
}

std::string FinishedTitleText(const FinishedProgressView& view) {
  if (view.titleSet <= 0) return {};
  return kFinishedTitleSetLead + std::to_string(view.titleSet) + "/" + std::to_string(view.titleSets);
}

std::string FinishedTimeText(const FinishedProgressView& view) {
  return kElapsedLead + view.elapsed + kRemainingLead + view.remaining;
}

std::vector<std::string> FinishedBuildArguments(const FinishedBuildJob& job) {
  std::vector<std::string> arguments{"build", job.projectHostPath, "--finished"};
  if (!job.outputHostFolder.empty()) arguments.insert(arguments.end(), {"--output", job.outputHostFolder});
  if (!job.isoHostPath.empty()) arguments.insert(arguments.end(), {"--iso", job.isoHostPath});
  if (job.replaceDisc) arguments.push_back("--yes");
  if (!job.homeHostFolder.empty()) arguments.insert(arguments.end(), {"--home", job.homeHostFolder});
  return arguments;
}

}  // namespace brambling

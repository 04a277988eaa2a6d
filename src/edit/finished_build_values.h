// The finished build as the window runs it: `brambling build --finished` in
// a child process, its command line, and its progress lines on stderr read
// back into what the progress window shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brambling {

// One progress line of the child: "STAGE[ title set N/M] P% elapsed CLOCK
// remaining CLOCK" (CLOCK "mm:ss", "h:mm:ss" or "--:--").
struct FinishedProgressView {
  std::string stage;  // "menus", "encoding", ...
  int titleSet = 0;   // 0: none
  int titleSets = 0;
  int percent = 0;
  std::string elapsed;
  std::string remaining;
};

// nullopt for a line that is not a progress line (a message, a warning).
std::optional<FinishedProgressView> ParseFinishedProgressLine(const std::string& line);
// The stage as the window names it: "メニュー作成", "映像のエンコード", ...
// (an unknown stage as it stands).
std::string FinishedStageText(const std::string& stage);
// "タイトルセット 1/2", "" without one.
std::string FinishedTitleText(const FinishedProgressView& view);
// "経過 00:12  残り 01:03".
std::string FinishedTimeText(const FinishedProgressView& view);

struct FinishedBuildJob {
  std::string projectHostPath;   // the copy the child builds
  std::string outputHostFolder;  // "" for an image only
  std::string isoHostPath;       // "" for no image
  bool replaceDisc = false;      // --yes
  std::string homeHostFolder;    // --home: the program directory; "" for the child's own
};
// The child's arguments (without the program).
std::vector<std::string> FinishedBuildArguments(const FinishedBuildJob& job);

// The child's exit statuses.
inline constexpr int kFinishedExitOk = 0;
inline constexpr int kFinishedExitDiscThere = 3;
inline constexpr int kFinishedExitCancelled = 130;

}  // namespace brambling

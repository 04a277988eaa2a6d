// What the builders need of the window they run under: let queued input
// through, tell whether cancel was asked for, draw the progress bar. The GUI
// implements it with the progress window, the command line with a terminal
// bar and SIGINT, tests with a recorder.
#pragma once

namespace brambling {

struct ProgressColour {
  int red, green, blue;
};
inline constexpr ProgressColour kBuildProgressColour{0, 0, 255};    // VOB builders
inline constexpr ProgressColour kFixupProgressColour{0, 255, 255};  // VOBU fix-up

class BuildHost {
 public:
  virtual ~BuildHost() = default;
  virtual void PumpWaitingMessages() = 0;
  virtual bool AbortRequested() const = 0;
  // fraction 0..1 of the bar; stageText is the window caption
  // ("DVDｲﾒｰｼﾞ作成中" or "VOBUﾎﾟｲﾝﾀ更新中").
  virtual void DrawProgress(double fraction, ProgressColour fill) = 0;
  virtual void SetStage(const char* stageTextUtf8) = 0;
  // The run has ended: the progress display goes away.
  virtual void CloseProgress() {}
};

// A host that never aborts and draws nothing.
class NullBuildHost : public BuildHost {
 public:
  void PumpWaitingMessages() override {}
  bool AbortRequested() const override { return false; }
  void DrawProgress(double, ProgressColour) override {}
  void SetStage(const char*) override {}
};

}  // namespace brambling

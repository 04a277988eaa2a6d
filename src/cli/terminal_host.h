// The command line's message sink and build host: messages on stderr,
// questions answered by --yes, by the terminal, or No; progress as a bar on
// a terminal stderr; Ctrl-C as the cancel command.
#pragma once

#include <optional>
#include <string>

#include "base/build_host.h"
#include "base/message_sink.h"

namespace brambling::cli {

class TerminalMessageSink : public MessageSink {
 public:
  // answer: Yes/No given on the command line, or nullopt to ask the terminal
  // (No when there is none).
  explicit TerminalMessageSink(std::optional<bool> answer = false) : answer_(answer) {}
  MessageAnswer Show(const std::string& title, MessageIcon icon, const std::string& text,
                     MessageButtons buttons) override;
  // The text of the message shown last.
  const std::string& lastText() const { return lastText_; }

 private:
  std::optional<bool> answer_;
  std::string lastText_;
};

class TerminalBuildHost : public BuildHost {
 public:
  TerminalBuildHost();
  ~TerminalBuildHost() override;
  void PumpWaitingMessages() override {}
  bool AbortRequested() const override;
  void DrawProgress(double fraction, ProgressColour fill) override;
  void SetStage(const char* stageTextUtf8) override;
  void CloseProgress() override { Finish(); }
  void Finish();  // ends the bar line
  // Whether Ctrl-C was pressed while a TerminalBuildHost was listening.
  static bool Interrupted();

 private:
  bool terminal_;
  int lastPercent_ = -1;
  const char* stage_ = "";
};

}  // namespace brambling::cli

/*
 * Puts build messages, yes/no questions and progress on the standard streams, and turns Ctrl-C
 * into a flag that a build can poll. The signal handler sets one file-level flag, which
 * AbortRequested and the static Interrupted both read, so the answer outlives the host object.
 * Constructing a host clears the flag and installs the handler; destroying it ends an open bar
 * line and restores the default SIGINT action. SetStage, DrawProgress and Finish share
 * lastPercent_, where -1 means nothing has been drawn since the last reset.
 */
#include "cli/terminal_host.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host_failure.h"

namespace brambling::cli {

namespace {

volatile std::sig_atomic_t cancelRequested = 0;

extern "C" void OnInterrupt(int) { cancelRequested = 1; }

}  // namespace

MessageAnswer TerminalMessageSink::Show(const std::string& title, MessageIcon icon, const std::string& text,
                                        MessageButtons buttons) {
  // Information on stdout, errors and questions on stderr. Under an error,
  // the host path and the system's reason of the failure it reports.
  std::FILE* out = icon == MessageIcon::Information ? stdout : stderr;
  std::fprintf(out, "%s\n", text.c_str());
  std::optional<HostFailure> failure = TakeHostFailure();
  if (failure && title == kErrorTitle) std::fprintf(out, "%s: %s\n", failure->path.c_str(), failure->reason.c_str());
  std::fflush(out);
  lastText_ = text;
  if (buttons != MessageButtons::YesNo) return MessageAnswer::Ok;
  // The question text is already printed when a preset answer ends the call here.
  if (answer_) return *answer_ ? MessageAnswer::Yes : MessageAnswer::No;
  if (!isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "(no terminal: answered No)\n");
    return MessageAnswer::No;
  }
  std::fprintf(stderr, "[y/N] ");
  char line[64] = {};
  if (!std::fgets(line, sizeof line, stdin)) return MessageAnswer::No;
  return (line[0] == 'y' || line[0] == 'Y') ? MessageAnswer::Yes : MessageAnswer::No;
}

TerminalBuildHost::TerminalBuildHost() : terminal_(isatty(STDERR_FILENO) != 0) {
  cancelRequested = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

TerminalBuildHost::~TerminalBuildHost() {
  Finish();
  std::signal(SIGINT, SIG_DFL);
}

bool TerminalBuildHost::AbortRequested() const { return cancelRequested != 0; }

bool TerminalBuildHost::Interrupted() { return cancelRequested != 0; }

void TerminalBuildHost::SetStage(const char* stageTextUtf8) {
  // Keeps the pointer, not a copy, so the text must stay alive while progress is drawn.
  stage_ = stageTextUtf8;
  lastPercent_ = -1;
}

void TerminalBuildHost::DrawProgress(double fraction, ProgressColour) {
  int percent = static_cast<int>(fraction * 100.0 + 0.5);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  if (terminal_) {
    constexpr int kWidth = 40;
    // At 37 percent this gives 14 '#' and 26 '.'; filled must stay within 0 to 40, because a
    // negative count cast to size_t becomes huge.
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", stage_, bar.c_str(), percent);
  } else if (percent % 25 == 0) {
    std::fprintf(stderr, "%s %d%%\n", stage_, percent);
  }
}

void TerminalBuildHost::Finish() {
  if (terminal_ && lastPercent_ >= 0) std::fprintf(stderr, "\n");
  lastPercent_ = -1;
}

}  // namespace brambling::cli

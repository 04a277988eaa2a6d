// Pieces every command-line command shares.
#pragma once

#include <optional>
#include <string>

#include "base/message_sink.h"
#include "cli/cli_command.h"
#include "platform/host_paths.h"

namespace brambling::cli {

// Messages of the core on the terminal: errors on stderr, information on
// stdout, each as its exact text on one line. Questions get a fixed answer
// (No unless the command was told otherwise, e.g. by --yes).
class TerminalMessageSink : public MessageSink {
 public:
  explicit TerminalMessageSink(MessageAnswer answerToQuestions = MessageAnswer::No) : answer_(answerToQuestions) {}
  MessageAnswer Show(const std::string& title, MessageIcon icon, const std::string& text,
                     MessageButtons buttons) override;

 private:
  MessageAnswer answer_;
};

// Drive map and program directory of this run (--home, else the platform's
// rules). Prints an error and returns nullopt when none can be had.
std::optional<HostContext> HostContextFor(const CliArgs& args);

}  // namespace brambling::cli

// Recorders for the tests: a message sink that keeps every message (and
// answers Yes/No questions as told) and a trace sink that keeps every line.
#pragma once

#include <string>
#include <vector>

#include "base/message_sink.h"
#include "base/trace_sink.h"

namespace brambling::test {

struct RecordedMessage {
  std::string title;
  MessageIcon icon;
  std::string text;
  MessageButtons buttons;
};

class RecordingSink : public MessageSink {
 public:
  explicit RecordingSink(MessageAnswer answer = MessageAnswer::Yes) : answer_(answer) {}
  MessageAnswer Show(const std::string& title, MessageIcon icon, const std::string& text,
                     MessageButtons buttons) override {
    messages.push_back({title, icon, text, buttons});
    return buttons == MessageButtons::YesNo ? answer_ : MessageAnswer::Ok;
  }
  std::vector<RecordedMessage> messages;

 private:
  MessageAnswer answer_;
};

class RecordingTrace : public TraceSink {
 public:
  void Write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

}  // namespace brambling::test

// Small fixtures of the model, platform and command-line tests: a temporary
// folder, a message sink that records, byte files, and running the real
// executable.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/message_sink.h"

namespace brambling::testing {

// mkdtemp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brambling-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (!made) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Read-only entries made by a test must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Host path of a name inside, and the folder itself with a trailing "/".
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::string slash() const { return path_ + "/"; }

 private:
  std::string path_;
};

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

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a shell command line; stdout and stderr are captured through files
// in scratch.
inline CommandResult RunCommand(const std::string& commandLine, const TempDir& scratch) {
  const std::string outPath = scratch / ".cmd-out";
  const std::string errPath = scratch / ".cmd-err";
  std::string full = commandLine + " >'" + outPath + "' 2>'" + errPath + "'";
  int status = std::system(full.c_str());
  CommandResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFileBytes(outPath);
  r.err = ReadFileBytes(errPath);
  return r;
}

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace brambling::testing

/*
 * Handles the start and end of a build run with its debug log, and computes the rectangles of the
 * progress bar. Begin marks the run as running and clears an earlier abort request, OpenDebugLog
 * sets up where trace lines go, and End clears the mark, then closes the log and releases the
 * conversion library. The progress functions are plain arithmetic and touch no run state.
 */
#include "disc/build_run.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace brambling {

std::unique_ptr<DebugLogFile> DebugLogFile::Create(const std::string& hostPath) {
  std::optional<HostFile> file = HostFile::CreateForWriting(hostPath);
  if (!file) return nullptr;
  return std::unique_ptr<DebugLogFile>(new DebugLogFile(std::move(*file)));
}

void DebugLogFile::Write(const std::string& line) {
  // A line CP932 cannot decode is kept as its bytes rather than lost.
  const std::optional<std::string> text = Cp932ToUtf8(line);
  const std::string& out = text ? *text : line;
  file_.Write(out.data(), out.size());
}

void BuildRun::Begin() {
  running = 1;
  abortRequested = 0;
}

namespace {

// Every line to the log file (when there is one) and to a second sink.
class TraceCopy : public TraceSink {
 public:
  // The file sink is owned and may be null; also is borrowed, must not be null and has to outlive
  // this object.
  TraceCopy(std::unique_ptr<TraceSink> file, TraceSink* also) : file_(std::move(file)), also_(also) {}
  void Write(const std::string& line) override {
    if (file_) file_->Write(line);
    also_->Write(line);
  }

 private:
  std::unique_ptr<TraceSink> file_;
  TraceSink* also_;
};

}  // namespace

bool BuildRun::OpenDebugLog(const HostContext& host, int debugLogFlag, TraceSink* alsoTo) {
  debugLog.reset();
  bool created = true;
  if (debugLogFlag == 1) {
    debugLog = DebugLogFile::Create(host.SideFile(kDebugLogFileName));
    created = debugLog != nullptr;
  }
  if (alsoTo) debugLog = std::make_unique<TraceCopy>(std::move(debugLog), alsoTo);
  // Reports on the file alone: false means it was asked for and could not be created, even if
  // lines still reach alsoTo.
  return created;
}

void BuildRun::End() {
  running = 0;
  CloseDebugLog();
  ReleaseConversionLibrary();
}

ProgressRect ProgressBarRect(int clientWidth, int clientHeight) {
  // A 640 by 480 client area gives left 40, top 160, right 600, bottom 320.
  return {clientWidth / 16, clientHeight / 3, clientWidth - clientWidth / 16, clientHeight - clientHeight / 3};
}

ProgressBarParts LayOutProgressBar(const ProgressRect& bar, double fraction) {
  if (!(fraction >= 0.0)) fraction = 0.0;  // also NaN
  fraction = std::min(fraction, 1.0);
  const ProgressRect inner{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
  const int innerWidth = std::max(inner.width(), 0);
  // For a bar from 0 to 102, the inner width is 100; a fraction of 0.25 fills 1 to 26 and leaves
  // 26 to 101, so the parts meet without a gap.
  const int filledWidth = static_cast<int>(std::lround(innerWidth * fraction));
  ProgressBarParts parts;
  parts.frame = bar;
  parts.filled = {inner.left, inner.top, inner.left + filledWidth, inner.bottom};
  parts.rest = {inner.left + filledWidth, inner.top, inner.left + innerWidth, inner.bottom};
  return parts;
}

}  // namespace brambling

// The state of one build run: the flags the builders poll, the trace log,
// the conversion library and the progress the window shows. Not saved with
// the project; everything is cleared between runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/trace_sink.h"
#include "model/preferences.h"
#include "mux/vob_builders.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "platform/jpeg_module.h"

namespace brambling {

// DEBUG.TXT: trace lines arrive in the program's own text (CP932) and are
// stored in UTF-8 for people to read.
class DebugLogFile : public TraceSink {
 public:
  // Creates (truncates) the file; null when it cannot be created.
  static std::unique_ptr<DebugLogFile> Create(const std::string& hostPath);

  void Write(const std::string& line) override;

 private:
  explicit DebugLogFile(HostFile file) : file_(std::move(file)) {}
  HostFile file_;
};

struct BuildRun {
  int32_t running = 0;         // 1 while the progress window is up
  int32_t abortRequested = 0;  // set by the progress window's cancel command
  std::unique_ptr<TraceSink> debugLog;
  std::unique_ptr<JpegModule> conversionLibrary;
  int32_t menuStage = 0;      // 1 while the menu VOB builder runs
  int32_t titleSetCount = 1;  // 1..99
  // The VOB builders' record: the VOB opened last, main-feature progress.
  VobBuildRecord vobs;
  // Names of the information files written last, quoted by the build's
  // messages (DOS paths, at most 259 bytes).
  std::string vtsIfoName;
  std::string vmgIfoName;

  // The sink for TraceLine: null (every line dropped) when no log is open.
  TraceSink* trace() const { return debugLog.get(); }

  // running := 1, abort requested := 0.
  void Begin();
  // Creates DEBUG.TXT in the program directory when debugLogFlag is 1;
  // false only when the file was wanted but could not be created. Lines also
  // go to alsoTo when it is given (the command line's --trace).
  bool OpenDebugLog(const HostContext& host, int debugLogFlag, TraceSink* alsoTo = nullptr);
  void CloseDebugLog() { debugLog.reset(); }
  void ReleaseConversionLibrary() { conversionLibrary.reset(); }
  // Every ending: running := 0, the log closed, the library released.
  void End();
};

// Rectangles with exclusive right and bottom edges, as the window system
// draws them.
struct ProgressRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  bool operator==(const ProgressRect&) const = default;
};

// The bar inside a client area of w x h: w / 16 in from the left and right,
// h / 3 in from the top and bottom.
ProgressRect ProgressBarRect(int clientWidth, int clientHeight);

// What DrawProgress paints: the one-pixel black frame on the bar rectangle,
// and inside it the filled part, round(inner width x fraction) pixels from
// the inner left edge, then the white rest. fraction is taken within 0..1.
struct ProgressBarParts {
  ProgressRect frame;
  ProgressRect filled;
  ProgressRect rest;
};
ProgressBarParts LayOutProgressBar(const ProgressRect& bar, double fraction);

}  // namespace brambling

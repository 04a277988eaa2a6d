// Where the build's trace lines go. The build run owns the one that writes
// DEBUG.TXT; with the marker absent it has none and every line is dropped.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace brambling {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // One whole line, ending in "\n", in the program's own text (CP932).
  virtual void Write(const std::string& line) = 0;
};

// printf-style; a no-op when sink is null.
inline void TraceLine(TraceSink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void TraceLine(TraceSink* sink, const char* format, ...) {
  if (!sink) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  sink->Write(buffer);
}

}  // namespace brambling

#include "support/encoder_test_tools.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

namespace brambling::testing {

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

CommandResult RunCommand(const std::string& commandLine, const TempFolder& scratch) {
  const std::string outPath = scratch.File("command.out");
  const std::string errPath = scratch.File("command.err");
  const std::string full = "(" + commandLine + ") >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath);
  CommandResult result;
  const int status = std::system(full.c_str());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto out = ReadFile(outPath);
  const auto err = ReadFile(errPath);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

void SmoothFrame(SampleFrame& frame) {
  FillFrame(frame, [](int x, int y) {
    const double luma = 128 + 70 * std::sin(x / 90.0) * std::cos(y / 70.0) + 0.05 * (x - 360);
    return std::make_tuple(static_cast<int>(std::lround(luma)), 128 + (y - 240) / 5, 128 + (x - 360) / 8);
  });
}

void DetailedFrame(SampleFrame& frame) {
  FillFrame(frame, [](int x, int y) {
    // Rings, fine stripes and hard edges: a photo-like amount of detail.
    const double r = std::hypot(x - 300.0, y - 200.0);
    double luma = 128 + 60 * std::sin(r * r / 900.0) + 30 * std::sin(x * 0.9) * std::sin(y * 0.7);
    if (((x / 24) + (y / 24)) % 5 == 0) luma = 235 - luma / 3;
    luma = std::clamp(luma, 0.0, 255.0);
    return std::make_tuple(static_cast<int>(luma), 128 + static_cast<int>(40 * std::sin(x / 40.0)),
                           128 + static_cast<int>(40 * std::cos(y / 30.0)));
  });
}

void NoiseFrame(SampleFrame& frame, uint32_t seed, int amplitude) {
  uint32_t state = seed;
  auto next = [&state, amplitude] {
    state = state * 1664525u + 1013904223u;
    return std::clamp(128 - amplitude / 2 + static_cast<int>(((state >> 16) * static_cast<uint32_t>(amplitude)) >> 16),
                      0, 255);
  };
  FillFrame(frame, [&](int, int) { return std::make_tuple(next(), next(), next()); });
}

void FlatFrame(SampleFrame& frame, int luma) {
  FillFrame(frame, [luma](int, int) { return std::make_tuple(luma, 128, 128); });
}

}  // namespace brambling::testing

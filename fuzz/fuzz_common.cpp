#include "fuzz_common.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace brambling::fuzz {

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/brambling-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern + "/";
  }();
  return folder;
}

std::string WriteScratchFile(std::string_view name, const uint8_t* data, std::size_t size) {
  const std::string path = ScratchFolder() + std::string(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

const HostContext& ScratchHost() {
  static const HostContext host = [] {
    auto created = HostContext::Create(ScratchFolder());
    if (!created) std::abort();
    return *created;
  }();
  return host;
}

void PinJpegModule(const char* hostPath) {
  static void* handle = dlopen(hostPath, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) std::abort();
}

void EnsureGui() {
  // Never destroyed: the process ends inside libFuzzer, after static objects
  // Qt's teardown would need are gone.
  static QGuiApplication* app = nullptr;
  if (app) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "brambling-fuzz";
  static char* argv[] = {name, nullptr};
  app = new QGuiApplication(argc, argv);
}

}  // namespace brambling::fuzz

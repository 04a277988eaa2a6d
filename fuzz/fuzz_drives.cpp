// drives.txt and the drive map: the first half of the input is the file,
// the rest DOS paths (one per line) converted to host paths and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "platform/host_paths.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::size_t split = size / 2;
  fuzz::WriteScratchFile("drives.txt", data, split);
  const DriveMap drives = DriveMap::Load(fuzz::ScratchFolder(), fuzz::ScratchFolder());
  std::string_view paths(reinterpret_cast<const char*>(data) + split, size - split);
  while (!paths.empty()) {
    const std::size_t end = paths.find('\n');
    const std::string_view path = paths.substr(0, end);
    if (auto host = drives.ToHost(path)) drives.ToDos(*host);
    drives.ToDos(path);
    if (end == std::string_view::npos) break;
    paths.remove_prefix(end + 1);
  }
  return 0;
}

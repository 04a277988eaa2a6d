// STAND-IN (see README.md in this folder): drive map and host context until
// the host layer lands. C: = $HOME, Z: = "/"; no drives.txt, no case folding.
#include <sys/stat.h>

#include <cstdlib>

#include "platform/host_paths.h"

namespace brambling {

// The second argument is ignored, so the drives are the same two whatever program folder is
// passed.
DriveMap DriveMap::Load(const std::string& homeFolder, const std::string&) {
  DriveMap map;
  map.drives_.push_back({'C', homeFolder});
  map.drives_.push_back({'Z', "/"});
  return map;
}

std::optional<std::string> DriveMap::ToHost(std::string_view dosPath) const {
  // Only absolute names pass: "C:\A" is accepted, "C:A" and "\A" are not.
  if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\') return std::nullopt;
  // Clearing bit 0x20 turns an ASCII lower-case letter into its capital, so "c:" finds drive C.
  const char letter = static_cast<char>(dosPath[0] & ~0x20);
  for (const Drive& d : drives_) {
    if (d.letter != letter) continue;
    std::string host = d.root;
    // Adds the separator only where the root lacks it, so "Z:\tmp" becomes "/tmp" and not "//tmp".
    if (host.empty() || host.back() != '/') host += '/';
    for (char c : dosPath.substr(3)) host += (c == '\\') ? '/' : c;
    return host;
  }
  return std::nullopt;
}

std::optional<std::string> DriveMap::ToDos(std::string_view hostPath) const {
  if (hostPath.empty() || hostPath[0] != '/') return std::nullopt;
  // Names always come out on Z:, even for files below the C: root: "/tmp/a" gives "Z:\tmp\a".
  std::string dos = "Z:";
  for (char c : hostPath) dos += (c == '/') ? '\\' : c;
  return dos;
}

std::optional<std::string> ResolveProgramDirectoryHost(const std::optional<std::string>& homeOption) {
  std::string dir = homeOption ? *homeOption : std::string("/tmp");
  if (dir.empty() || dir.back() != '/') dir += '/';
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return dir;
}

std::optional<HostContext> HostContext::Create(const std::optional<std::string>& homeOption) {
  auto dir = ResolveProgramDirectoryHost(homeOption);
  if (!dir) return std::nullopt;
  const char* home = std::getenv("HOME");
  HostContext context{DriveMap::Load(home ? home : "/", *dir), {*dir, {}}};
  // The folder ends in "/", so its DOS name ends in a backslash and file names can be appended
  // directly.
  context.programDirectory.dos = context.drives.ToDos(*dir).value_or("");
  return context;
}

}  // namespace brambling

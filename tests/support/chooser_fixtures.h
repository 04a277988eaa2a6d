// A small host tree behind the path choosers: drive C: with folders,
// pictures and a folder named in two-byte characters, drive E: mapped
// through drives.txt, and drive D: mapped to a folder that is missing (a
// drive without a medium). The program directory is C:\prog\.
#pragma once

#include <filesystem>
#include <string>

#include "platform/host_paths.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling::test {

// CP932 of "表": its trail byte is 0x5C, a backslash when read byte by byte.
inline const std::string kHyoCp932 = "\x95\x5c";

class ChooserTree {
 public:
  ChooserTree() {
    namespace fs = std::filesystem;
    for (const char* folder : {"home/prog", "home/A/B/X", "home/A/B/y", "home/A/B/.hidden", "home/A/表/inner",
                               "home/pics/sub", "home/empty", "data/top"})
      fs::create_directories(dir_ / folder);
    for (const char* file : {"home/A/B/file.txt", "home/pics/b.BMP", "home/pics/a.jpg", "home/pics/C.Jpg",
                             "home/pics/d.png", "home/pics/notes.txt"})
      WriteFile(dir_ / file, "x");
    WriteFile(dir_ / "home/prog/drives.txt", "D: " + (dir_ / "nodisc") + "\nE: " + (dir_ / "data") + "\n");
    host_.emplace(HostContext{DriveMap::Load(dir_ / "home", dir_ / "home/prog"),
                              ProgramDirectory{dir_ / "home/prog/", "C:\\prog\\"}});
  }
  const HostContext& host() const { return *host_; }
  std::string Host(const std::string& name) const { return dir_ / name; }

 private:
  TempFolder dir_;
  std::optional<HostContext> host_;
};

}  // namespace brambling::test

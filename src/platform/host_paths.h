// The only place that knows host paths. Inside, every path is a DOS path
// (drive letter, colon, backslash, code page 932 bytes); it becomes a host
// path here, at the moment a file or folder is touched.
//
// Drive map: C: is the user's home folder, Z: is "/", and lines "D: /media/dvd"
// in drives.txt in the program directory map more letters. A host path is
// named by the drive with the longest matching root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brambling {

// Code page 932 <-> UTF-8. nullopt when the text cannot be represented.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// For display only (command-line reports): bytes with no counterpart become
// replacement (U+FFFD unless told; "" leaves them out), so the result is
// always valid UTF-8.
std::string Cp932ToUtf8Lossy(std::string_view cp932, std::string_view replacement = "\xEF\xBF\xBD");
// Text a person supplied (flow-in files, font list): valid UTF-8 with
// non-ASCII bytes (BOM allowed) is converted to CP932, anything else is
// taken as CP932 already.
std::string PersonTextToCp932(std::string_view bytes);

class DriveMap {
 public:
  // C: = homeFolder, Z: = "/", plus the lines of drives.txt in
  // programDirectoryHost (if the file exists).
  static DriveMap Load(const std::string& homeFolder, const std::string& programDirectoryHost);

  // DOS path -> host path. Each existing component is matched exactly first,
  // then without regard to case; components that do not exist are kept as
  // written; "." and ".." are resolved without going above the drive's
  // root. nullopt for a path that is not full, an unmapped drive, or a name
  // that is not valid CP932.
  std::optional<std::string> ToHost(std::string_view dosPath) const;
  // Host path -> DOS path by the longest matching root; nullopt when the
  // name cannot be held in CP932 or is longer than 259 bytes.
  std::optional<std::string> ToDos(std::string_view hostPath) const;

  struct Drive {
    char letter;
    std::string root;  // host folder
  };
  const std::vector<Drive>& drives() const { return drives_; }

 private:
  std::vector<Drive> drives_;
};

// Host paths as the command line names them. AbsoluteNormalHostPath: absolute
// and lexically normal (a relative path is taken from the working folder; a
// trailing "/" stays); "" when the working folder cannot be had.
std::string AbsoluteNormalHostPath(std::string_view path);
// The folder part of an absolute host path, ending in "/".
std::string HostFolderOf(std::string_view absolutePath);
// absolutePath relative to folder (absolute, ending in "/") when it lies
// inside it ("pics/a.bmp", "./" for the folder itself), else unchanged.
std::string HostPathRelativeTo(std::string_view absolutePath, std::string_view folder);

// The folder for every side file, with both its host and its DOS name
// (DOS form ends in a backslash, host form in "/").
struct ProgramDirectory {
  std::string host;
  std::string dos;
};

// --home DIR if given; else the executable's own folder when writable; else
// $XDG_DATA_HOME/brambling/ (default ~/.local/share/brambling/), created on
// first use. nullopt when no such folder can be had.
std::optional<std::string> ResolveProgramDirectoryHost(const std::optional<std::string>& homeOption);

// The process-wide host context: drive map and program directory. Built once
// at start-up and passed by reference.
struct HostContext {
  DriveMap drives;
  ProgramDirectory programDirectory;

  static std::optional<HostContext> Create(const std::optional<std::string>& homeOption);
  // A side file in the program directory, as a host path.
  std::string SideFile(std::string_view name) const { return programDirectory.host + std::string(name); }
};

}  // namespace brambling

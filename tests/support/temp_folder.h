// A temporary folder for one test, removed with everything in it (entries
// the test made read-only included).
#pragma once

#include <string>

namespace brambling::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }  // ends without "/"
  std::string slash() const { return path_ + "/"; }
  // Host path of a name inside.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }
  // The folder, and a name inside, as DOS paths on drive Z: (Z: is "/").
  std::string DosPath() const;
  std::string Dos(const std::string& name) const;

 private:
  std::string path_;
};

// The DOS name of a host path on drive Z: (Z: is "/").
std::string ZDrive(const std::string& hostPath);

}  // namespace brambling::test

// A temporary folder for one test, removed with everything in it.
#pragma once

#include <string>

namespace brambling::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }  // ends without "/"
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The folder as a DOS path on drive Z: (Z: is "/").
  std::string DosPath() const;

 private:
  std::string path_;
};

}  // namespace brambling::testing

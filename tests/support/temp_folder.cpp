/*
 * Gives each test its own folder under the system's temporary directory, deletes it when the
 * object dies, and turns host paths into DOS names on drive Z:.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace brambling::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brambling-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overloads report failures here instead of throwing out of the destructor.
  std::error_code ec;
  // Entries a test made read-only must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::DosPath() const { return ZDrive(path_); }

std::string TempFolder::Dos(const std::string& name) const { return ZDrive(File(name)); }

std::string ZDrive(const std::string& hostPath) {
  std::string dos = "Z:" + hostPath;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

}  // namespace brambling::test

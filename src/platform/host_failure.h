// The operating system's reason for the last file operation that failed, and
// the host path it was about: what the command line prints under a message
// ("プロジェクトファイルが開けません." → "/x/a.prj: No such file or directory").
//
// Kept per thread, like errno. Every operation of this layer that touches a
// file for a reason the user can act on (open, create, read, write, make a
// folder, delete, rename, load a module, convert a JPEG) clears the record
// when it starts and sets it when it fails; queries (does it exist?) leave it
// alone. The one place that shows a message takes the record with it.
#pragma once

#include <optional>
#include <string>

namespace brambling {

struct HostFailure {
  std::string path;    // host path
  std::string reason;  // strerror text, or the module's own words
};

void ClearHostFailure();
void NoteHostFailure(const std::string& hostPath, int errorNumber);
void NoteHostFailure(const std::string& hostPath, const std::string& reason);
// The record, and the record cleared.
std::optional<HostFailure> LastHostFailure();
std::optional<HostFailure> TakeHostFailure();

}  // namespace brambling

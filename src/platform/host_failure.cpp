/*
 * Holds one failure per thread; a new note replaces the old one, and error numbers become text
 * first.
 */
#include "platform/host_failure.h"

#include <cstring>

namespace brambling {

namespace {

thread_local std::optional<HostFailure> lastFailure;

}  // namespace

void ClearHostFailure() { lastFailure.reset(); }

void NoteHostFailure(const std::string& hostPath, int errorNumber) {
  NoteHostFailure(hostPath, std::string(std::strerror(errorNumber)));
}

void NoteHostFailure(const std::string& hostPath, const std::string& reason) {
  lastFailure = HostFailure{hostPath, reason};
}

std::optional<HostFailure> LastHostFailure() { return lastFailure; }

std::optional<HostFailure> TakeHostFailure() {
  std::optional<HostFailure> failure = std::move(lastFailure);
  // A moved-from optional still counts as holding a value, so this reset is what empties the
  // record.
  lastFailure.reset();
  return failure;
}

}  // namespace brambling

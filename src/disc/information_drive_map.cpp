// Kept apart from information_files.cpp so that the information writers can
// be used (and tested) with any DosToHost, without the drive map.
#include "disc/information_files.h"
#include "platform/host_paths.h"

namespace brambling {

DosToHost DosToHostThrough(const DriveMap& drives) {
  return [&drives](std::string_view dosPath) { return drives.ToHost(dosPath); };
}

}  // namespace brambling

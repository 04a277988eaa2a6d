#include "disc/information_files.h"

#include "platform/host_files.h"

namespace brambling {

namespace {

bool WriteOne(const std::vector<uint8_t>& bytes, const std::string& dosName, const DosToHost& toHost) {
  std::optional<std::string> host = toHost(dosName);
  // Renamed into place when whole: a build that fails never leaves an
  // information file that looks complete. Not flushed to the disk first:
  // the next build writes it again, and a flush per file made a build of
  // many title sets wait on the disk.
  return host && ReplaceWholeFile(*host, bytes.data(), bytes.size(), ReplacingFile::Durability::RenameOnly);
}

}  // namespace

bool WriteInformationPair(const std::vector<uint8_t>& bytes, const std::string& ifoName, const std::string& bupName,
                          const DosToHost& toHost, std::string& failedName) {
  for (const std::string* name : {&ifoName, &bupName}) {
    if (!WriteOne(bytes, *name, toHost)) {
      failedName = *name;
      return false;
    }
  }
  return true;
}

std::optional<std::vector<uint8_t>> ReadInformationRange(const std::string& dosName, long offset, std::size_t count,
                                                         const DosToHost& toHost) {
  if (offset < 0) return std::nullopt;
  std::optional<std::string> host = toHost(dosName);
  if (!host) return std::nullopt;
  std::optional<HostFile> file = HostFile::OpenForReading(*host);
  if (!file) return std::nullopt;
  // The bytes in front of the range are read and dropped: the ranges asked
  // for lie in the first sectors of the file.
  const std::size_t end = static_cast<std::size_t>(offset) + count;
  std::vector<uint8_t> bytes(end);
  if (file->Read(bytes.data(), end) != end) return std::nullopt;
  bytes.erase(bytes.begin(), bytes.begin() + offset);
  return bytes;
}

}  // namespace brambling

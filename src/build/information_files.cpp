#include "build/information_files.h"

#include <cstdio>
#include <memory>

namespace brambling {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool WriteOne(const std::vector<uint8_t>& bytes, const std::string& dosName, const DosToHost& toHost) {
  std::optional<std::string> host = toHost(dosName);
  if (!host) return false;
  std::FILE* raw = std::fopen(host->c_str(), "wb");
  if (!raw) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size();
  // A full disk may only show when the buffered bytes are flushed.
  bool closed = std::fclose(raw) == 0;
  return written && closed;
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
  std::optional<std::string> host = toHost(dosName);
  if (!host) return std::nullopt;
  File file(std::fopen(host->c_str(), "rb"));
  if (!file) return std::nullopt;
  if (std::fseek(file.get(), offset, SEEK_SET) != 0) return std::nullopt;
  std::vector<uint8_t> bytes(count);
  if (std::fread(bytes.data(), 1, count, file.get()) != count) return std::nullopt;
  return bytes;
}

}  // namespace brambling

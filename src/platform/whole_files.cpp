// A whole file read into memory or written from it in one call.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_failure.h"

namespace brambling {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& hostPath) {
  ClearHostFailure();
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    NoteHostFailure(hostPath, errno);
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    NoteHostFailure(hostPath, S_ISDIR(st.st_mode) ? EISDIR : errno);
    ::close(fd);
    return std::nullopt;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  uint8_t block[65536];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      NoteHostFailure(hostPath, errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), block, block + n);
  }
  ::close(fd);
  return data;
}

bool WriteWholeFile(const std::string& hostPath, const void* data, std::size_t size) {
  ClearHostFailure();
  int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteHostFailure(hostPath, errno);
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      NoteHostFailure(hostPath, n < 0 ? errno : ENOSPC);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  bool closed = ::close(fd) == 0;
  if (!closed && left == 0) NoteHostFailure(hostPath, errno);
  return left == 0 && closed;
}

}  // namespace brambling

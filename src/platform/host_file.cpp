// A file open for one operation, and the block reader over it.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/host_failure.h"

namespace brambling {

namespace {

// open(2) of a file that is not a folder; -1 otherwise, with the reason in
// the host failure record.
int OpenNotFolder(const std::string& hostPath, int flags) {
  int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    NoteHostFailure(hostPath, errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    NoteHostFailure(hostPath, S_ISDIR(st.st_mode) ? EISDIR : errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<HostFile> HostFile::OpenForReading(const std::string& hostPath) {
  ClearHostFailure();
  int fd = OpenNotFolder(hostPath, O_RDONLY);
  if (fd < 0) return std::nullopt;
  return HostFile(fd, hostPath);
}

std::optional<HostFile> HostFile::CreateForWriting(const std::string& hostPath) {
  ClearHostFailure();
  int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteHostFailure(hostPath, errno);
    return std::nullopt;
  }
  return HostFile(fd, hostPath);
}

std::optional<HostFile> HostFile::OpenForUpdate(const std::string& hostPath) {
  ClearHostFailure();
  int fd = OpenNotFolder(hostPath, O_RDWR);
  if (fd < 0) return std::nullopt;
  return HostFile(fd, hostPath);
}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    readFailed_ = other.readFailed_;
    other.fd_ = -1;
    path_ = std::move(other.path_);
    position_ = other.position_;
  }
  return *this;
}

HostFile::~HostFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t HostFile::Read(void* data, std::size_t size) {
  if (fd_ < 0) {
    readFailed_ = true;
    return 0;
  }
  ClearHostFailure();
  uint8_t* p = static_cast<uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      readFailed_ = true;
      NoteHostFailure(path_, errno);
    }
    if (n == 0) NoteHostFailure(path_, "the file ends after " + std::to_string(position_ + done) + " bytes");
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  position_ += done;
  return done;
}

bool HostFile::Write(const void* data, std::size_t size) {
  std::size_t written = 0;
  return Write(data, size, written);
}

bool HostFile::Write(const void* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (fd_ < 0) return false;
  ClearHostFailure();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (written < size) {
    ssize_t n = ::write(fd_, p + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      NoteHostFailure(path_, n < 0 ? errno : ENOSPC);
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  position_ += written;
  return written == size;
}

bool HostFile::Sync() {
  if (fd_ < 0) return false;
  int r;
  do r = ::fsync(fd_);
  while (r != 0 && errno == EINTR);
  // A file system without fsync (some virtual ones) has nothing to flush.
  if (r == 0 || errno == EINVAL || errno == EROFS) return true;
  NoteHostFailure(path_, errno);
  return false;
}

bool HostFile::Seek(uint64_t offset) {
  if (fd_ < 0 || offset > static_cast<uint64_t>(INT64_MAX)) return false;
  ClearHostFailure();
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    NoteHostFailure(path_, errno);
    return false;
  }
  position_ = offset;
  return true;
}

std::optional<uint64_t> HostFile::Size() {
  if (fd_ < 0) return std::nullopt;
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  const off_t end = here < 0 ? -1 : ::lseek(fd_, 0, SEEK_END);
  if (end < 0 || ::lseek(fd_, here, SEEK_SET) < 0) return std::nullopt;
  return static_cast<uint64_t>(end);
}

bool HostFile::Close() {
  if (fd_ < 0) return false;
  ClearHostFailure();
  int r = ::close(fd_);
  fd_ = -1;
  if (r != 0) NoteHostFailure(path_, errno);
  return r == 0;
}

bool HostFileReader::Refill() {
  next_ = 0;
  end_ = file_.Read(buffer_, sizeof buffer_);
  // The end of the file is where a reader stops, not a failure.
  if (end_ == 0 && !file_.readFailed()) ClearHostFailure();
  return end_ > 0;
}

}  // namespace brambling

// A file put in place of its destination only when complete.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/host_failure.h"

namespace brambling {

std::optional<ReplacingFile> ReplacingFile::Create(const std::string& hostPath) {
  ClearHostFailure();
  std::string destination = hostPath;
  struct stat st;
  const bool exists = ::stat(hostPath.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written as it stands; only a plain file is
    // ever replaced.
    if (S_ISDIR(st.st_mode)) {
      NoteHostFailure(hostPath, EISDIR);
      return std::nullopt;
    }
    std::optional<HostFile> file = HostFile::CreateForWriting(hostPath);
    if (!file) return std::nullopt;
    return ReplacingFile(std::move(*file), std::string(), hostPath);
  }
  if (exists) {
    if (::access(hostPath.c_str(), W_OK) != 0) {
      NoteHostFailure(hostPath, errno);
      return std::nullopt;
    }
    if (char* real = ::realpath(hostPath.c_str(), nullptr)) {
      destination = real;
      std::free(real);
    }
  }
  // A name of its own beside the destination, so the rename stays within
  // one file system.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = destination + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      NoteHostFailure(hostPath, errno);
      return std::nullopt;
    }
    if (exists) ::fchmod(fd, st.st_mode & 07777);
    return ReplacingFile(HostFile(fd, hostPath), temporary, destination);
  }
  NoteHostFailure(hostPath, EEXIST);
  return std::nullopt;
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::move(other.file_)),
      temporary_(std::move(other.temporary_)),
      destination_(std::move(other.destination_)),
      failed_(other.failed_) {
  other.file_.reset();
  other.temporary_.clear();
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  file_.reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool ReplacingFile::Write(const void* data, std::size_t size) {
  if (failed_ || !file_) return false;
  if (!file_->Write(data, size)) failed_ = true;
  return !failed_;
}

bool ReplacingFile::Commit(Durability durability) {
  if (failed_ || !file_) {
    Discard();
    return false;
  }
  if (temporary_.empty()) {  // written in place
    const bool closed = file_->Close();
    file_.reset();
    return closed;
  }
  const bool synced = durability == Durability::RenameOnly || file_->Sync();
  const std::optional<HostFailure> syncFailure = synced ? std::nullopt : LastHostFailure();
  const bool closed = file_->Close();
  file_.reset();
  const bool renamed = synced && closed && ::rename(temporary_.c_str(), destination_.c_str()) == 0;
  if (!renamed) {
    if (synced && closed) NoteHostFailure(destination_, errno);
    if (syncFailure) NoteHostFailure(syncFailure->path, syncFailure->reason);
    failed_ = true;
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

bool ReplaceWholeFile(const std::string& hostPath, const void* data, std::size_t size,
                      ReplacingFile::Durability durability) {
  std::optional<ReplacingFile> file = ReplacingFile::Create(hostPath);
  return file && file->Write(data, size) && file->Commit(durability);
}

}  // namespace brambling

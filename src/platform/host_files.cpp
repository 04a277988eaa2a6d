#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "platform/host_failure.h"

namespace brambling {

namespace {

// Characters of a CP932 text: a lead byte and its trail byte are one unit.
std::vector<std::string_view> SjisUnits(std::string_view text) {
  std::vector<std::string_view> units;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    units.push_back(text.substr(i, n));
    i += n;
  }
  return units;
}

bool UnitEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.size() == 1 ? SjisEqualsIgnoreCase(a, b) : a == b;
}

std::optional<struct stat> StatHost(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> StatDos(const DriveMap& drives, std::string_view dosPath, std::string* host = nullptr) {
  std::optional<std::string> path = drives.ToHost(dosPath);
  if (!path) return std::nullopt;
  if (host) *host = *path;
  return StatHost(*path);
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // "*.*" matches every name, with or without a dot, as the original did.
  if (pattern == "*.*") return true;
  std::vector<std::string_view> n = SjisUnits(name);
  std::vector<std::string_view> p = SjisUnits(pattern);
  // Greedy matching with one backtrack point for the last "*".
  std::size_t ni = 0, pi = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == "?" || UnitEquals(p[pi], n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

std::vector<FolderEntry> ListFolder(const DriveMap& drives, std::string_view dosFolder, std::string_view pattern) {
  std::vector<FolderEntry> entries;
  std::optional<std::string> folder = drives.ToHost(dosFolder);
  if (!folder) return entries;
  std::string base = *folder;
  if (base.empty() || base.back() != '/') base += '/';
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return entries;
  while (dirent* e = ::readdir(dir)) {
    std::string hostName = e->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::optional<std::string> name = Utf8ToCp932(hostName);
    if (!name || !MatchesPattern(*name, pattern)) continue;
    FolderEntry entry;
    entry.name = *name;
    std::optional<struct stat> st = StatHost(base + hostName);
    if (!st) {
      // A dangling link: listed as a file of no size.
      struct stat lst;
      if (::lstat((base + hostName).c_str(), &lst) != 0) continue;
      st = lst;
    }
    if (S_ISDIR(st->st_mode)) entry.attributes |= kAttrFolder;
    if (hostName[0] == '.') entry.attributes |= kAttrHidden;
    if ((st->st_mode & S_IWUSR) == 0) entry.attributes |= kAttrReadOnly;
    entry.size = S_ISREG(st->st_mode) ? static_cast<uint64_t>(st->st_size) : 0;
    entry.lastWrite = st->st_mtime;
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool DosFileExists(const DriveMap& drives, std::string_view dosPath) {
  std::optional<struct stat> st = StatDos(drives, dosPath);
  return st && !S_ISDIR(st->st_mode);
}

bool DosFolderExists(const DriveMap& drives, std::string_view dosPath) {
  std::optional<struct stat> st = StatDos(drives, dosPath);
  return st && S_ISDIR(st->st_mode);
}

bool CreateDosFolder(const DriveMap& drives, std::string_view dosPath) {
  ClearHostFailure();
  std::optional<std::string> path = drives.ToHost(dosPath);
  if (!path) return false;
  if (::mkdir(path->c_str(), 0777) != 0 && errno != EEXIST) {
    NoteHostFailure(*path, errno);
    return false;
  }
  std::optional<struct stat> st = StatHost(*path);
  return st && S_ISDIR(st->st_mode);
}

int MakePath(const DriveMap& drives, std::string_view dosPath) {
  if (dosPath.size() <= 3 || !IsFullDosPath(dosPath)) return 1;
  // The first level that could not be made tells why: the levels below it
  // then fail only for want of their parent.
  std::optional<HostFailure> first;
  auto make = [&](std::string_view level) {
    if (!CreateDosFolder(drives, level) && !first) first = LastHostFailure();
  };
  // Every level from the first on: each backslash after "X:\" ends one, and
  // the whole path is the last one.
  for (std::size_t i = 3; i < dosPath.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(dosPath[i])) && i + 1 < dosPath.size()) {
      ++i;
      continue;
    }
    if (dosPath[i] == '\\') make(dosPath.substr(0, i));
  }
  if (!SjisEndsWithBackslash(dosPath)) make(dosPath);
  const bool made = DosFolderExists(drives, dosPath);
  ClearHostFailure();
  if (!made && first) NoteHostFailure(first->path, first->reason);
  return made ? 0 : 1;
}

bool DeleteDosFile(const DriveMap& drives, std::string_view dosPath) {
  std::optional<std::string> host = drives.ToHost(dosPath);
  return host && DeleteHostFile(*host);
}

bool IsDosFileReadOnly(const DriveMap& drives, std::string_view dosPath) {
  std::optional<struct stat> st = StatDos(drives, dosPath);
  return st && (st->st_mode & S_IWUSR) == 0;
}

bool ClearDosReadOnly(const DriveMap& drives, std::string_view dosPath) {
  std::string host;
  std::optional<struct stat> st = StatDos(drives, dosPath, &host);
  if (!st) return false;
  ClearHostFailure();
  if (::chmod(host.c_str(), (st->st_mode & 07777) | S_IWUSR) == 0) return true;
  NoteHostFailure(host, errno);
  return false;
}

std::optional<int64_t> DosLastWriteTime(const DriveMap& drives, std::string_view dosPath) {
  std::optional<struct stat> st = StatDos(drives, dosPath);
  if (!st) return std::nullopt;
  return static_cast<int64_t>(st->st_mtime);
}

DriveState QueryDrive(const DriveMap& drives, char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (const DriveMap::Drive& d : drives.drives()) {
    if (d.letter != letter) continue;
    std::optional<struct stat> st = StatHost(d.root);
    bool readable = st && S_ISDIR(st->st_mode) && ::access(d.root.c_str(), R_OK | X_OK) == 0;
    return readable ? DriveState::Fixed : DriveState::Unreadable;
  }
  return DriveState::NoDrive;
}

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

namespace brambling {

bool HostFileExists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool HostPathExists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0;
}

bool DeleteHostFile(const std::string& hostPath) {
  // Only a plain file or a link: a device or folder of that name stays.
  struct stat st;
  if (::lstat(hostPath.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
  ClearHostFailure();
  if (::unlink(hostPath.c_str()) == 0) return true;
  NoteHostFailure(hostPath, errno);
  return false;
}

std::optional<uint64_t> HostFileSize(const std::string& hostPath) {
  std::optional<HostFile> file = HostFile::OpenForReading(hostPath);
  return file ? file->Size() : std::nullopt;
}

bool HostFolderExists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> HostFolderNames(const std::string& hostPath) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(hostPath, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

bool RenameHostPath(const std::string& fromHostPath, const std::string& toHostPath) {
  ClearHostFailure();
  if (std::rename(fromHostPath.c_str(), toHostPath.c_str()) == 0) return true;
  NoteHostFailure(toHostPath, errno);
  return false;
}

bool RemoveHostTree(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::remove_all(hostPath, error);
  struct stat st;
  return ::lstat(hostPath.c_str(), &st) != 0;
}

bool MakeHostFolders(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::create_directories(hostPath, error);
  return HostFolderExists(hostPath);
}

std::optional<int64_t> HostLastWriteTime(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::optional<std::string> AbsoluteHostPath(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(hostPath, error);
  if (error) return std::nullopt;
  return absolute.string();
}

std::string LexicallyNormalHostPath(const std::string& hostPath) {
  return std::filesystem::path(hostPath).lexically_normal().string();
}

std::string ReplaceHostExtension(const std::string& hostPath, const std::string& extension) {
  return std::filesystem::path(hostPath).replace_extension(extension).string();
}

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

HostFileWriter::~HostFileWriter() {
  if (!closed_) Flush();
}

bool HostFileWriter::PassOn(const uint8_t* data, std::size_t size) {
  if (failed_) return false;
  std::size_t written = 0;
  const bool whole = file_.Write(data, size, written);
  stored_ += written;
  failed_ = !whole;
  return whole;
}

bool HostFileWriter::Write(const void* data, std::size_t size) {
  if (failed_ || closed_) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (buffer_.size() + size > kBufferSize && !Flush()) return false;
  if (size >= kBufferSize) return PassOn(bytes, size);
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool HostFileWriter::Flush() {
  if (buffer_.empty()) return !failed_;
  const bool passed = PassOn(buffer_.data(), buffer_.size());
  buffer_.clear();
  return passed;
}

bool HostFileWriter::Close() {
  if (closed_) return !failed_;
  const bool flushed = Flush();
  closed_ = true;
  const bool closed = file_.Close();
  return flushed && closed && !failed_;
}

bool HostFileReader::Refill() {
  next_ = 0;
  end_ = file_.Read(buffer_, sizeof buffer_);
  // The end of the file is where a reader stops, not a failure.
  if (end_ == 0 && !file_.readFailed()) ClearHostFailure();
  return end_ > 0;
}

}  // namespace brambling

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

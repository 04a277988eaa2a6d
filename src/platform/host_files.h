// File-system services on DOS paths, through the drive map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_paths.h"

namespace brambling {

enum FileAttribute : unsigned {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrFolder = 0x10,
};

struct FolderEntry {
  std::string name;  // CP932
  unsigned attributes = 0;
  uint64_t size = 0;
  int64_t lastWrite = 0;  // seconds since the epoch
};

// Entries of a DOS folder whose names match pattern ("*", "*.BMP", ...)
// without regard to case. Names CP932 cannot hold are left out. Entries
// "." and ".." are not listed. Sorted by name as the host returns it
// (byte order).
std::vector<FolderEntry> ListFolder(const DriveMap& drives, std::string_view dosFolder, std::string_view pattern);
// Pattern match without regard to ASCII case, two-byte characters exact.
bool MatchesPattern(std::string_view name, std::string_view pattern);

bool DosFileExists(const DriveMap& drives, std::string_view dosPath);
bool DosFolderExists(const DriveMap& drives, std::string_view dosPath);
// Creates one folder level; true when it exists afterwards.
bool CreateDosFolder(const DriveMap& drives, std::string_view dosPath);
// Creates every missing level of a full path; 0 when the whole path then
// exists as folders, 1 otherwise (also for a path that is not full).
int MakePath(const DriveMap& drives, std::string_view dosPath);
bool DeleteDosFile(const DriveMap& drives, std::string_view dosPath);
bool IsDosFileReadOnly(const DriveMap& drives, std::string_view dosPath);
bool ClearDosReadOnly(const DriveMap& drives, std::string_view dosPath);
std::optional<int64_t> DosLastWriteTime(const DriveMap& drives, std::string_view dosPath);

enum class DriveState { NoDrive, Fixed, Unreadable };
// For letters 'A'..'Z'.
DriveState QueryDrive(const DriveMap& drives, char letter);

// Whole-file reads and writes (host paths). A short read or write is a failure.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& hostPath);
bool WriteWholeFile(const std::string& hostPath, const void* data, std::size_t size);

// Side files in the program directory are named by host path.
bool HostFileExists(const std::string& hostPath);  // anything but a folder
bool HostPathExists(const std::string& hostPath);  // a folder counts
bool DeleteHostFile(const std::string& hostPath);  // plain files only; false when none was there
bool HostFolderExists(const std::string& hostPath);
// Names of the entries of a host folder ("." and ".." left out), as the
// host lists them; empty when the folder cannot be read.
std::vector<std::string> HostFolderNames(const std::string& hostPath);
// Renames a file or a folder within one file system (rename(2): a folder
// takes the place of an empty folder or of none); the failure is noted.
bool RenameHostPath(const std::string& fromHostPath, const std::string& toHostPath);
// Swaps two existing paths in one step (renameat2 RENAME_EXCHANGE), so
// that each name always names a whole one; false (the failure noted) where
// the file system cannot.
bool ExchangeHostPaths(const std::string& firstHostPath, const std::string& secondHostPath);
// Removes a folder with everything in it (links are removed, not followed);
// true when nothing of that name is left.
bool RemoveHostTree(const std::string& hostPath);
// Makes the folder and every missing level above it; true when it is a
// folder afterwards.
bool MakeHostFolders(const std::string& hostPath);
// Bytes of a file; nullopt when it cannot be opened or sized.
std::optional<uint64_t> HostFileSize(const std::string& hostPath);
// Last modification in nanoseconds since the epoch; nullopt when there is
// no such file.
std::optional<int64_t> HostLastWriteTime(const std::string& hostPath);
// What tells one version of a file from another; nullopt when there is no
// such file.
struct HostFileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t lastWrite = 0;  // nanoseconds since the epoch
};
std::optional<HostFileVersion> HostFileVersionOf(const std::string& hostPath);

// Host path arithmetic for the command-line front end: a path made absolute
// against the working folder (nullopt when that cannot be read), "." and ".."
// steps resolved without looking at the disk, and the extension of the last
// name replaced (".m2v"; added when the name has none).
std::optional<std::string> AbsoluteHostPath(const std::string& hostPath);
std::string LexicallyNormalHostPath(const std::string& hostPath);
std::string ReplaceHostExtension(const std::string& hostPath, const std::string& extension);

// A file open for the duration of one operation, read or written in blocks
// of bytes (no text translation) straight to the file: a write that does
// not reach the file fails at that write. Closed when it goes out of scope.
// Failures, a short read among them, leave their reason in the host failure
// record (platform/host_failure.h).
class HostFile {
 public:
  static std::optional<HostFile> OpenForReading(const std::string& hostPath);
  // Creates the file or truncates an existing one.
  static std::optional<HostFile> CreateForWriting(const std::string& hostPath);
  // An existing file (not a folder), read and written in place.
  static std::optional<HostFile> OpenForUpdate(const std::string& hostPath);

  HostFile(HostFile&& other) noexcept
      : fd_(other.fd_), path_(std::move(other.path_)), position_(other.position_), readFailed_(other.readFailed_) {
    other.fd_ = -1;
  }
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  // Bytes actually read: fewer than size at the end of the file or on an
  // error (then readFailed()).
  std::size_t Read(void* data, std::size_t size);
  bool readFailed() const { return readFailed_; }
  // Whether every byte was written; written: how many were.
  bool Write(const void* data, std::size_t size);
  bool Write(const void* data, std::size_t size, std::size_t& written);
  // Flushes what was written to the disk.
  bool Sync();
  // To byte offset from the start (past the end is allowed: reads there
  // find nothing).
  bool Seek(uint64_t offset);
  // The file's length in bytes; the position stays.
  std::optional<uint64_t> Size();
  // Whether the file was open and closed without an error.
  bool Close();

 private:
  friend class ReplacingFile;
  HostFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
  uint64_t position_ = 0;  // byte offset of the next read or write
  bool readFailed_ = false;
};

// Reads a file byte by byte through a block buffer (the list files, line
// by line).
class HostFileReader {
 public:
  explicit HostFileReader(HostFile file) : file_(std::move(file)) {}
  // The next byte (0..255), or -1 at the end of the file or on an error.
  int Get() {
    if (next_ == end_ && !Refill()) return -1;
    return buffer_[next_++];
  }
  bool failed() const { return file_.readFailed(); }

 private:
  bool Refill();
  HostFile file_;
  uint8_t buffer_[4096];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

// Writes a file through a buffer of a few hundred KiB, one write to the file
// a buffer (a large block goes to the file at once). Every write to the
// file is checked: the Write or Flush that passes bytes on fails when they
// do not all reach it, and every later one fails too; bytesStored() says
// how far the file got. Going out of scope passes on what is left
// unchecked: call Close to know.
class HostFileWriter {
 public:
  static constexpr std::size_t kBufferSize = 512 * 1024;
  explicit HostFileWriter(HostFile file) : file_(std::move(file)) {}
  HostFileWriter(HostFileWriter&&) = default;
  HostFileWriter& operator=(HostFileWriter&&) = default;
  ~HostFileWriter();

  bool Write(const void* data, std::size_t size);
  bool Flush();
  // Flushes and closes: whether every byte reached the file and the close
  // succeeded.
  bool Close();
  uint64_t bytesStored() const { return stored_; }
  bool failed() const { return failed_; }

 private:
  bool PassOn(const uint8_t* data, std::size_t size);
  HostFile file_;
  std::vector<uint8_t> buffer_;
  uint64_t stored_ = 0;
  bool failed_ = false;
  bool closed_ = false;
};

// A file written beside its destination and put in its place only when it
// is complete, so a save cut short (full disk, crash, power) never costs the
// old file. Until Commit() the destination is untouched; a failed write, a
// failed commit or destruction without Commit() removes the partial file.
// A destination that exists but may not be written is refused, as opening
// it in place would be; its permissions carry over to the new file, and a
// link is followed to the file it names. Only a plain file is replaced: a
// device or a pipe of that name is written in place.
class ReplacingFile {
 public:
  static std::optional<ReplacingFile> Create(const std::string& hostPath);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Whether every byte was written (after one failure, every later call fails).
  bool Write(const void* data, std::size_t size);
  // Flushes the data to the disk (unless told it need not outlive a crash)
  // and renames the file over the destination.
  enum class Durability { Synced, RenameOnly };
  bool Commit(Durability durability = Durability::Synced);

 private:
  ReplacingFile(HostFile file, std::string temporary, std::string destination)
      : file_(std::move(file)), temporary_(std::move(temporary)), destination_(std::move(destination)) {}
  void Discard();
  std::optional<HostFile> file_;
  std::string temporary_;
  std::string destination_;
  bool failed_ = false;
};

// WriteWholeFile through a ReplacingFile: the destination is either the old
// file or the whole new one.
bool ReplaceWholeFile(const std::string& hostPath, const void* data, std::size_t size,
                      ReplacingFile::Durability durability = ReplacingFile::Durability::Synced);

}  // namespace brambling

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
bool DeleteHostFile(const std::string& hostPath);  // plain files only; false when none was there

// A file open for the duration of one operation, read or written in fixed
// blocks (bytes, no text translation). Closed when it goes out of scope.
// Failures, a short read among them, leave their reason in the host failure
// record (platform/host_failure.h).
class HostFile {
 public:
  static std::optional<HostFile> OpenForReading(const std::string& hostPath);
  // Creates the file or truncates an existing one.
  static std::optional<HostFile> CreateForWriting(const std::string& hostPath);

  HostFile(HostFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), position_(other.position_) {
    other.fd_ = -1;
  }
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  // Bytes actually read: fewer than size at the end of the file or on an error.
  std::size_t Read(void* data, std::size_t size);
  // Whether every byte was written.
  bool Write(const void* data, std::size_t size);
  // Flushes what was written to the disk.
  bool Sync();
  bool Close();

 private:
  friend class ReplacingFile;
  HostFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
  uint64_t position_ = 0;  // bytes read or written so far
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
  // Flushes the data to the disk and renames the file over the destination.
  bool Commit();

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
bool ReplaceWholeFile(const std::string& hostPath, const void* data, std::size_t size);

}  // namespace brambling

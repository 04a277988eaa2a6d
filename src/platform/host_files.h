// File-system services on DOS paths, through the drive map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

}  // namespace brambling

// DOS folders and their entries: listing with patterns, attributes, making
// folders and paths, drives.
#include "platform/host_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

}  // namespace brambling

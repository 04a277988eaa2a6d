#include "mux/source_list.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "base/sjis.h"

namespace brambling {
namespace {

// A list file's lines, collected and then written with one write.
struct ListText {
  std::string text;
  void AddLine(std::string_view line) {
    text.append(line);
    text.push_back('\n');
  }
  // Writes the lines and closes the file; whether everything reached it.
  bool WriteTo(HostFile& file) const {
    const bool written = file.Write(text.data(), text.size());
    return file.Close() && written;
  }
};

// A name that can stand in a list line: not empty, no control byte (a line
// feed would split it into two wrong paths).
bool ListableName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 0x20) : c; }

std::vector<std::string> SortedNames(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return SourceNameLess(a, b); });
  return names;
}

// Pictures of one folder: "*.BMP" and "*.JPG" files, in name order.
std::vector<std::string> PictureNames(const FolderLister& listFolder, std::string_view folder) {
  std::vector<std::string> names;
  for (std::string_view pattern : {"*.BMP", "*.JPG"}) {
    for (const FolderEntry& entry : listFolder(folder, pattern)) {
      if ((entry.attributes & kAttrFolder) != 0 || !ListableName(entry.name)) continue;
      if (folder.size() + entry.name.size() > kMaxDosPath) continue;
      names.push_back(entry.name);
    }
  }
  return SortedNames(std::move(names));
}

// Step 1: TMP_DIR.lst. 0, or a negative code.
int WriteFolderList(const FolderLister& listFolder, const std::string& dirListHost, const std::string& inputFolder,
                    int sourceListMode) {
  std::optional<HostFile> list = HostFile::CreateForWriting(dirListHost);
  if (!list) return kSourceListDirListFailed;
  ListText lines;
  if (sourceListMode != 0) {
    std::vector<std::string> folders;
    int folderCount = 0;
    for (const FolderEntry& entry : listFolder(inputFolder, "*")) {
      if ((entry.attributes & kAttrFolder) == 0 || entry.name == "." || entry.name == "..") continue;
      if (++folderCount >= kMaxSourceFolders) return kSourceListTooManyFolders;
      // One byte more for the backslash that ends a folder line.
      if (!ListableName(entry.name) || inputFolder.size() + entry.name.size() + 1 > kMaxDosPath) continue;
      folders.push_back(entry.name);
    }
    for (const std::string& name : SortedNames(std::move(folders))) {
      lines.AddLine(inputFolder + name + '\\');
    }
  }
  if (inputFolder.size() <= kMaxDosPath) lines.AddLine(inputFolder);
  return lines.WriteTo(*list) ? 0 : kSourceListDirListFailed;
}

}  // namespace

bool SourceNameLess(std::string_view a, std::string_view b) {
  bool trail = false;  // the byte at i follows a lead byte (the same in a and b while they agree)
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (!trail) {
      ca = FoldAscii(ca);
      cb = FoldAscii(cb);
    }
    if (ca != cb) return ca < cb;
    trail = !trail && IsSjisLeadByte(static_cast<unsigned char>(a[i]));
  }
  return a.size() < b.size();
}

ListLine ReadListLine(HostFileReader& file, std::string& line) {
  line.clear();
  bool tooLong = false;
  bool any = false;
  for (int c = file.Get(); c >= 0; c = file.Get()) {
    any = true;
    if (c == '\n') return tooLong ? ListLine::kTooLong : ListLine::kLine;
    if (line.size() < kMaxDosPath) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (file.failed()) return ListLine::kError;
  if (!any) return ListLine::kEnd;
  return tooLong ? ListLine::kTooLong : ListLine::kLine;  // a last line without its line feed
}

int MakeSourceList(const FolderLister& listFolder, const SourceListFiles& files, std::string_view inputFolderDos,
                   int sourceListMode) {
  const std::string inputFolder = EnsureTrailingBackslash(inputFolderDos);
  if (int code = WriteFolderList(listFolder, files.dirListHost, inputFolder, sourceListMode); code != 0) return code;

  // Step 2: every folder line of TMP_DIR.lst, read back, gives its pictures.
  std::optional<HostFile> dirListFile = HostFile::OpenForReading(files.dirListHost);
  if (!dirListFile) return kSourceListDirListFailed;
  HostFileReader dirList(std::move(*dirListFile));
  std::optional<HostFile> fileList = HostFile::CreateForWriting(files.fileListHost);
  if (!fileList) return kSourceListFileListFailed;

  int listed = 0;
  ListText lines;
  std::string folder;
  for (;;) {
    ListLine kind = ReadListLine(dirList, folder);
    if (kind == ListLine::kEnd) break;
    if (kind == ListLine::kError) {
      lines.WriteTo(*fileList);  // the pictures listed so far stay
      return kSourceListDirListFailed;
    }
    if (kind == ListLine::kTooLong || folder.empty()) continue;
    for (const std::string& name : PictureNames(listFolder, folder)) {
      if (listed >= kMaxSourceFiles) break;
      lines.AddLine(folder + name);
      ++listed;
    }
    if (listed >= kMaxSourceFiles) break;
  }
  if (!lines.WriteTo(*fileList)) return kSourceListFileListFailed;
  return std::min(listed, kMaxSourceCount);
}

}  // namespace brambling

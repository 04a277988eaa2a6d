#include "platform/host_paths.h"

#include <dirent.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/dos_path.h"
#include "base/sjis.h"

namespace brambling {

namespace {

// One whole conversion; nullopt at the first byte sequence that has no
// counterpart. iconv descriptors are opened per call: conversions happen at
// the edges only (file names, display), never in a hot loop.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
  if (in.empty()) return std::string();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 8, '\0');
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  bool ok = r != static_cast<std::size_t>(-1) && inLeft == 0;
  if (ok) ok = iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// Length of the UTF-8 sequence starting at text[i], 0 when it is not valid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char t = static_cast<unsigned char>(text[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool HostPathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose CP932 name equals cp932Name without regard to
// ASCII case, as a host name; nullopt when there is none.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view cp932Name) {
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    std::optional<std::string> name = Utf8ToCp932(entry->d_name);
    if (name && SjisEqualsIgnoreCase(*name, cp932Name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string UserHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsWritableFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// Creates the folder and its parents; true when it is a folder afterwards.
bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932); }

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  return Convert("CP932", "UTF-8", utf8);
}

std::string Cp932ToUtf8Lossy(std::string_view cp932, std::string_view replacement) {
  if (std::optional<std::string> whole = Cp932ToUtf8(cp932)) return *whole;
  std::string out;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t unit = IsSjisLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    std::optional<std::string> one = Cp932ToUtf8(cp932.substr(i, unit));
    if (one)
      out += *one;
    else
      out += replacement;
    i += unit;
  }
  return out;
}

std::string PersonTextToCp932(std::string_view bytes) {
  bool bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
  std::string_view body = bom ? bytes.substr(3) : bytes;
  bool nonAscii = std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!nonAscii || !IsValidUtf8(body)) return std::string(body);
  if (std::optional<std::string> whole = Utf8ToCp932(body)) return *whole;
  // Characters code page 932 has no place for become "?".
  std::string out;
  for (std::size_t i = 0; i < body.size();) {
    std::size_t n = Utf8SequenceLength(body, i);
    std::optional<std::string> one = Utf8ToCp932(body.substr(i, n));
    out += one ? *one : "?";
    i += n;
  }
  return out;
}

DriveMap DriveMap::Load(const std::string& homeFolder, const std::string& programDirectoryHost) {
  DriveMap map;
  auto set = [&map](char letter, std::string root) {
    root = WithoutTrailingSlash(std::move(root));
    for (Drive& d : map.drives_) {
      if (d.letter == letter) {
        d.root = root;
        return;
      }
    }
    map.drives_.push_back(Drive{letter, root});
  };
  set('C', homeFolder.empty() ? "/" : homeFolder);
  set('Z', "/");
  std::ifstream file(WithTrailingSlash(programDirectoryHost) + "drives.txt");
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "D: /media/dvd": a letter, a colon, blanks, an absolute host folder.
    if (line.size() < 4 || line[1] != ':') continue;
    char letter = UpperLetter(line[0]);
    if (letter < 'A' || letter > 'Z') continue;
    std::size_t start = line.find_first_not_of(" \t", 2);
    if (start == std::string::npos || start == 2 || line[start] != '/') continue;
    std::size_t end = line.find_last_not_of(" \t");
    set(letter, line.substr(start, end - start + 1));
  }
  std::sort(map.drives_.begin(), map.drives_.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return map;
}

std::optional<std::string> DriveMap::ToHost(std::string_view dosPath) const {
  if (!IsFullDosPath(dosPath)) return std::nullopt;
  char letter = UpperLetter(dosPath[0]);
  const Drive* drive = nullptr;
  for (const Drive& d : drives_)
    if (d.letter == letter) drive = &d;
  if (!drive) return std::nullopt;

  // Components split at backslashes (never a trail byte) and slashes.
  std::vector<std::string_view> components;
  std::string_view rest = dosPath.substr(3);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && IsSjisLeadByte(static_cast<unsigned char>(rest[i])) && i + 1 < rest.size()) {
      ++i;
      continue;
    }
    if (i == rest.size() || rest[i] == '\\' || rest[i] == '/') {
      // "." stays, ".." goes up but never above the drive's root, as on the
      // original file system.
      std::string_view component = rest.substr(start, i - start);
      if (component == "..") {
        if (!components.empty()) components.pop_back();
      } else if (!component.empty() && component != ".") {
        components.push_back(component);
      }
      start = i + 1;
    }
  }
  bool trailing = !rest.empty() && (SjisEndsWithBackslash(rest) || rest.back() == '/');

  std::string host = drive->root == "/" ? "" : drive->root;
  bool looking = true;  // every component so far exists
  for (std::string_view component : components) {
    std::optional<std::string> name = Cp932ToUtf8(component);
    if (!name || name->find('\0') != std::string::npos) return std::nullopt;
    std::string exact = host + "/" + *name;
    if (looking && !HostPathExists(exact)) {
      if (std::optional<std::string> other = FindIgnoringCase(host, component)) {
        host += "/" + *other;
        continue;
      }
      looking = false;
    }
    host = std::move(exact);
  }
  if (host.empty() || trailing || components.empty()) host += "/";
  return host;
}

std::optional<std::string> DriveMap::ToDos(std::string_view hostPath) const {
  if (hostPath.empty()) return std::nullopt;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(hostPath), ec);
  if (ec) return std::nullopt;
  std::string normal = absolute.lexically_normal().string();
  bool trailing = normal.size() > 1 && normal.back() == '/';
  normal = WithoutTrailingSlash(normal);

  const Drive* best = nullptr;
  for (const Drive& d : drives_) {
    bool under = d.root == "/" || normal == d.root || normal.rfind(d.root + "/", 0) == 0;
    if (under && (!best || d.root.size() > best->root.size())) best = &d;
  }
  if (!best) return std::nullopt;
  std::string rest =
      best->root == "/" ? normal.substr(1) : normal.substr(std::min(normal.size(), best->root.size() + 1));
  std::optional<std::string> cp932 = Utf8ToCp932(rest);
  if (!cp932) return std::nullopt;
  std::string dos = std::string(1, best->letter) + ":\\";
  // Host separators become backslashes; a slash is never a trail byte.
  for (char c : *cp932) dos += c == '/' ? '\\' : c;
  if (trailing && !rest.empty()) dos += '\\';
  if (dos.size() > kMaxDosPath) return std::nullopt;
  return dos;
}

std::string AbsoluteNormalHostPath(std::string_view path) {
  if (path.empty()) return {};
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return {};
  std::string normal = absolute.lexically_normal().string();
  // lexically_normal keeps "a/b/" as it is and turns "a/b/." into "a/b/".
  if (path.back() == '/' && normal.back() != '/') normal += '/';
  return normal;
}

std::string HostFolderOf(std::string_view absolutePath) {
  const std::size_t slash = absolutePath.find_last_of('/');
  if (slash == std::string_view::npos) return "/";
  return std::string(absolutePath.substr(0, slash + 1));
}

std::string HostPathRelativeTo(std::string_view absolutePath, std::string_view folder) {
  if (folder.empty() || folder.back() != '/' || absolutePath.substr(0, folder.size()) != folder)
    return std::string(absolutePath);
  std::string rest(absolutePath.substr(folder.size()));
  return rest.empty() ? "./" : rest;
}

std::optional<std::string> ResolveProgramDirectoryHost(const std::optional<std::string>& homeOption) {
  std::error_code ec;
  if (homeOption) {
    if (homeOption->empty()) return std::nullopt;
    std::string path = std::filesystem::absolute(*homeOption, ec).lexically_normal().string();
    if (ec || !EnsureFolder(path)) return std::nullopt;
    return WithTrailingSlash(path);
  }
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::string folder = exe.parent_path().string();
    if (IsWritableFolder(folder)) return WithTrailingSlash(folder);
  }
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    data = xdg;
  } else {
    data = UserHomeFolder() + "/.local/share";
  }
  std::string folder = WithoutTrailingSlash(data) + "/brambling";
  if (!EnsureFolder(folder)) return std::nullopt;
  return WithTrailingSlash(folder);
}

std::optional<HostContext> HostContext::Create(const std::optional<std::string>& homeOption) {
  std::optional<std::string> host = ResolveProgramDirectoryHost(homeOption);
  if (!host) return std::nullopt;
  HostContext context{DriveMap::Load(UserHomeFolder(), *host), ProgramDirectory{*host, ""}};
  // A folder whose name code page 932 cannot hold still serves for side files
  // (they are opened by host path); its DOS name then falls back to the home
  // drive, which only gives the defaults their drive letter.
  std::optional<std::string> dos = context.drives.ToDos(*host);
  context.programDirectory.dos = dos ? EnsureTrailingBackslash(*dos) : "C:\\";
  return context;
}

}  // namespace brambling

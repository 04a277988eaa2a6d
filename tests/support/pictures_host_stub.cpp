// STAND-IN, for the picture tests only, until the real drive map and code
// page conversion (src/platform/host_paths.cpp) are merged: remove this file
// then. It maps "Z:\..." to "/..." and nothing else, and converts CP932 to
// UTF-8 with iconv.
#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/host_paths.h"

namespace brambling {

DriveMap DriveMap::Load(const std::string&, const std::string&) { return DriveMap(); }

std::optional<std::string> DriveMap::ToHost(std::string_view dosPath) const {
  if (dosPath.size() < 3 || (dosPath[0] != 'Z' && dosPath[0] != 'z') || dosPath[1] != ':' || dosPath[2] != '\\')
    return std::nullopt;
  std::string host(dosPath.substr(2));
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(cp932);
  std::string out(in.size() * 3 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace brambling

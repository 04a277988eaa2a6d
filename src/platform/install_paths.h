// Where the program finds what it was installed with: the JPEG module and
// the read-only files (LOGO.BMP, README.HTM, the icon). Every place is a
// full path, computed from the program's own file or the configured
// installation folders; nothing is looked up through a search path.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brambling {

// The folder of the running executable (no trailing "/"); "" when unknown.
std::string ExecutableFolder();

// The JPEG module's full paths in the order they are tried: beside the
// program, in ../lib/brambling of the program's folder (an installation
// moved as a whole, or unpacked under another prefix), in the configured
// library folder. Duplicates are left out.
std::vector<std::string> JpegModuleCandidates();

// A helper program's (or the application module's) full paths in the order they are tried: beside the
// program (the build tree, a portable install), in ../lib/brambling of the
// program's folder, in the configured library folder.
std::vector<std::string> HelperProgramCandidates(const std::string& fileName);
// The first of them that is an executable file; nullopt when none is.
std::optional<std::string> FindHelperProgram(const std::string& fileName);

// A read-only file: program directory (programDirectoryHost ends in "/"),
// beside the program, ../share/brambling of the program's folder, the
// configured share folder. nullopt when none has it.
std::optional<std::string> FindInstalledFile(const std::string& programDirectoryHost, const std::string& name);

}  // namespace brambling

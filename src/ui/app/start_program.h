// The application: program directory, preferences, font list and debug
// marker, the splash, the main window centred, and the message loop until
// the main window has closed; a project named on the command line is
// loaded once the main window is up.
#pragma once

#include <optional>
#include <string>

namespace brambling {

// homeOption: --home DIR of the command line; projectFile: a project file
// (host path) the main window opens as "プロジェクトを開く(&L)..." would.
// Returns the exit status.
int StartProgram(int argc, char** argv, const std::optional<std::string>& homeOption,
                 const std::optional<std::string>& projectFile = std::nullopt);

}  // namespace brambling

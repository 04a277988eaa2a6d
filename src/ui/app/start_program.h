// The application: program directory, preferences, font list and debug
// marker, the splash, the main window centred, and the message loop until
// the main window has closed.
#pragma once

#include <optional>
#include <string>

namespace brambling {

// homeOption: --home DIR of the command line. Returns the exit status.
int StartProgram(int argc, char** argv, const std::optional<std::string>& homeOption);

}  // namespace brambling

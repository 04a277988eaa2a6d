// Pieces every command-line command shares.
#pragma once

#include <optional>
#include <string>

#include "base/message_sink.h"
#include "cli/cli_command.h"
#include "cli/terminal_host.h"
#include "platform/host_paths.h"

namespace brambling::cli {

// Drive map and program directory of this run (--home, else the platform's
// rules). Prints an error and returns nullopt when none can be had.
std::optional<HostContext> HostContextFor(const CliArgs& args);

}  // namespace brambling::cli

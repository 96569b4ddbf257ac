// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"

namespace brimlux::cli {

/// Reports a wrong command line of `brimlux-cli COMMAND` with the pointer to
/// its --help, the message escaped for the terminal; returns kUsageError.
int usageError(const std::string& command, const std::string& message);

/// Reports what keeps a well-formed command from starting (a look, list or
/// report that cannot be read), escaped for the terminal; returns kUsageError.
int refusedError(const std::string& command, const std::string& message);

/// Parses a command's arguments. When that is all there is to do, the exit
/// status: a wrong command line (reported) or --help (`help` printed).
std::optional<int> parseCommandLine(ArgumentParser& parser, const std::vector<std::string>& args, const std::string& command,
                                    const char* help);

}  // namespace brimlux::cli

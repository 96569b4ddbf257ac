// SPDX-License-Identifier: MIT
#include "cli/CommandLine.h"

#include <cstdio>

#include "cli/Commands.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {

// Gives the commands a shared way to start and to fail. Parsing yields an exit status when the
// command is finished, or nothing when it should go on; errors go to stderr with the message
// escaped, help to stdout.
int usageError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "brimlux-cli %s: %s\nTry 'brimlux-cli %s --help'.\n", command.c_str(),
                 imaging::escapeForTerminal(message).c_str(), command.c_str());
    return kUsageError;
}

int refusedError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "brimlux-cli %s: %s\n", command.c_str(), imaging::escapeForTerminal(message).c_str());
    return kUsageError;
}

std::optional<int> parseCommandLine(ArgumentParser& parser, const std::vector<std::string>& args, const std::string& command,
                                    const char* help) {
    // Parsing comes first, so an unknown option is an error even next to --help.
    if (!parser.parse(args)) return usageError(command, parser.error());
    if (parser.has("help")) {
        std::fputs(help, stdout);
        return kSuccess;
    }
    return std::nullopt;
}

}  // namespace brimlux::cli

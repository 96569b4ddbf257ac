// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "platform/imaging/text/DisplayText.h"

namespace {

// Answers help, version and the list of filters itself and passes the photo commands, with argv as
// it came, to runPhotoCommand. Help goes to stdout when it was asked for, but to stderr with a
// usage error when no command was given, so a pipe does not take it for output.
constexpr const char* kHelp = R"(Usage: brimlux-cli COMMAND [OPTION]...

Brimlux's film-like filters from the command line.

Commands:
  render       render photos through a filter at full size
  filters      list the filters in the app's order
  looks        add, list and remove your own looks (.cube and Hald files)
  thumbnails   draw a contact sheet of a photo in every filter
  classic      render photos through one of the 30 classic looks

Run 'brimlux-cli COMMAND --help' for a command's options.
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace brimlux::cli;
    if (argc < 2) {
        std::fputs(kHelp, stderr);
        return kUsageError;
    }
    // At least two arguments are certain from here on, so argv[1] exists and argv + 2 is at most
    // the end; a command alone leaves args empty.
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kHelp, stdout);
        return kSuccess;
    }
    if (command == "--version") {
        std::printf("brimlux-cli %s\n", BRIMLUX_VERSION);
        return kSuccess;
    }
    if (command == "filters") return filtersCommand(args);
    // Only these load the codecs and the engine, in a program of their own.
    if (command == "render" || command == "thumbnails" || command == "looks" || command == "classic")
        return runPhotoCommand(argv);
    // The word is whatever was typed, so it is escaped to keep control characters from reaching
    // the terminal.
    std::fprintf(stderr, "brimlux-cli: unknown command '%s'\nTry 'brimlux-cli --help'.\n",
                 brimlux::imaging::escapeForTerminal(command).c_str());
    return kUsageError;
}

// SPDX-License-Identifier: MIT
// brimlux-cli-photos: what brimlux-cli becomes for the commands that read photos.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Interruption.h"

// Runs the photo command named by the first argument and returns its exit status. Any other word,
// or none, ends with a usage error.
int main(int argc, char** argv) {
    using namespace brimlux::cli;
    endCleanlyOnInterruption();
    const std::string command = argc > 1 ? argv[1] : "";
    // Without a command the range starts at its own end and is empty; argv + 2 would lie past it.
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
    if (command == "render") return renderCommand(args);
    if (command == "thumbnails") return thumbnailsCommand(args);
    if (command == "looks") return looksCommand(args);
    if (command == "classic") return classicCommand(args);
    std::fprintf(stderr, "%s runs the photo commands of brimlux-cli; try 'brimlux-cli --help'.\n", kPhotosProgram);
    return kUsageError;
}

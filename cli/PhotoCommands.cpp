// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"

namespace brimlux::cli {

namespace {

/// brimlux-cli-photos beside this program (the build tree and the installed
/// tree alike), or just its name, for a search of PATH, when this program
/// cannot tell where it is.
std::string photosProgram() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return kPhotosProgram;
    const std::string path(self, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? kPhotosProgram : path.substr(0, slash + 1) + kPhotosProgram;
}

}  // namespace

int runPhotoCommand(char** argv) {
    const std::string program = photosProgram();
    ::execvp(program.c_str(), argv);
    std::fprintf(stderr, "brimlux-cli: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return kSomeFailed;
}

}  // namespace brimlux::cli

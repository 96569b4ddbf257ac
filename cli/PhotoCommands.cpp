// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Commands.h"

namespace brimlux::cli {

namespace {

/// brimlux-cli-photos where the installed tree keeps it (BRIMLUX_PHOTOS_DIR_FROM_BIN
/// from this program's folder, so a moved tree works too), else beside this
/// program (the build tree), else just its name, for a search of PATH, when
/// this program cannot tell where it is.
std::string photosProgram() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return kPhotosProgram;
    const std::string path(self, size_t(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return kPhotosProgram;
    const std::string folder = path.substr(0, slash + 1);
    const std::string installed = folder + BRIMLUX_PHOTOS_DIR_FROM_BIN + "/" + kPhotosProgram;
    if (::access(installed.c_str(), X_OK) == 0) return installed;
    return folder + kPhotosProgram;
}

}  // namespace

int runPhotoCommand(char** argv) {
    const std::string program = photosProgram();
    ::execvp(program.c_str(), argv);
    std::fprintf(stderr, "brimlux-cli: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return kSomeFailed;
}

}  // namespace brimlux::cli

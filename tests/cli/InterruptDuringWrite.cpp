// SPDX-License-Identifier: MIT
// Preloaded into brimlux-cli by the interruption tests: when the program syncs
// one of its hidden temporary files, the write is at its most exposed (the
// whole photo is in the temporary, the target not yet there). At that moment
// this sends the process the signal named by $BRIMLUX_TEST_INTERRUPT_SIGNAL and
// keeps the writing thread there, so the signal always lands mid-write,
// whatever the speed of the machine.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isHiddenTemporary(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    const char* name = slash ? slash + 1 : target;
    return name[0] == '.' && std::strstr(name, ".tmp-") != nullptr;
}

}  // namespace

extern "C" int fsync(int fd) {
    const char* signal = std::getenv("BRIMLUX_TEST_INTERRUPT_SIGNAL");
    if (signal && isHiddenTemporary(fd)) {
        ::kill(::getpid(), std::atoi(signal));
        for (;;) ::pause();  // the process ends from elsewhere, or by the signal itself
    }
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

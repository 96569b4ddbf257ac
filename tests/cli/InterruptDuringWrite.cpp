// SPDX-License-Identifier: MIT
// Preloaded into brimlux-cli by the interruption tests: when the program syncs
// one of its hidden temporary files, the write is at its most exposed (the
// whole photo is in the temporary, the target not yet there). At that moment
// this sends the process the signal named by $BRIMLUX_TEST_INTERRUPT_SIGNAL and
// keeps the writing thread there, so the signal always lands mid-write,
// whatever the speed of the machine.
// With $BRIMLUX_TEST_HOLD_AT=N instead, the N-th such write of the process
// stops there for good, after adding "PID\n" to $BRIMLUX_TEST_HOLD_NOTE (a
// FIFO the test reads): the test then kills the process as a crash would.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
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

/// Tells the test this process is held, and stays.
[[noreturn]] void hold() {
    if (const char* note = std::getenv("BRIMLUX_TEST_HOLD_NOTE")) {
        const int fd = ::open(note, O_WRONLY | O_APPEND | O_CLOEXEC);
        char line[32];
        const int n = std::snprintf(line, sizeof line, "%d\n", int(::getpid()));
        if (fd >= 0 && ::write(fd, line, size_t(n)) == n) ::close(fd);
    }
    for (;;) ::pause();
}

}  // namespace

extern "C" int fsync(int fd) {
    const char* signal = std::getenv("BRIMLUX_TEST_INTERRUPT_SIGNAL");
    if (signal && isHiddenTemporary(fd)) {
        ::kill(::getpid(), std::atoi(signal));
        for (;;) ::pause();  // the process ends from elsewhere, or by the signal itself
    }
    static std::atomic<int> temporaries{0};
    if (const char* at = std::getenv("BRIMLUX_TEST_HOLD_AT"); at && isHiddenTemporary(fd) && ++temporaries == std::atoi(at))
        hold();
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

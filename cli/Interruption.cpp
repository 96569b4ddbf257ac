// SPDX-License-Identifier: MIT
#include "cli/Interruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/imaging/codec/AtomicFile.h"

namespace brimlux::cli {

void endCleanlyOnInterruption() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked rather than caught: the cleanup takes a lock and frees nothing in
    // a handler's unsafe context, and no write is ever cut off mid-call.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {}
        imaging::abandonWritesInProgress();
        // A progress bar may be half drawn on the terminal.
        const char* message = isatty(STDERR_FILENO) ? "\nbrimlux-cli: interrupted\n" : "brimlux-cli: interrupted\n";
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
        _exit(128 + signal);
    }).detach();
}

}  // namespace brimlux::cli

// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace brimlux::test {

/// Starts `args` (looked up on PATH) with `environment` added to this
/// process's, ahead of it, in a process group of its own; stdin is empty,
/// stdout and stderr go to `log`. The child's PID, or -1.
inline pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& environment, const std::string& log) {
    std::vector<std::string> arguments = args, env = environment;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> p;
        for (auto& s : strings) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    auto argv = pointers(arguments), envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? child : -1;
}

/// Waits for `child`: its exit status, or minus the signal that ended it.
inline int finish(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

/// The environment that preloads `library` into a program, also one built
/// with the address sanitizer (whose runtime then does not come first).
inline std::vector<std::string> preloading(const std::string& library) {
    const char* options = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" + library,
            "ASAN_OPTIONS=" + (options ? std::string(options) + ":" : std::string()) + "verify_asan_link_order=0"};
}

}  // namespace brimlux::test

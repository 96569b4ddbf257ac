// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace brimlux::cli {

/// Reports a batch: on a terminal, one progress bar line redrawn in place;
/// elsewhere (pipes, logs) nothing but the caller's own lines. Thread-safe.
class Progress {
public:
    Progress(int total, bool enabled);
    ~Progress();

    void started(const std::string& name);
    void finished(const std::string& name, bool ok);
    /// Prints a whole line (an error, a result) without tearing the bar.
    void line(std::FILE* stream, const std::string& text);

private:
    void draw();
    void clear();

    std::mutex mutex_;  // guards everything below and the terminal line
    int total_, done_ = 0, failed_ = 0;
    bool enabled_;
    bool drawn_ = false;
    std::string current_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace brimlux::cli

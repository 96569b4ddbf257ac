// SPDX-License-Identifier: MIT
#include "cli/Progress.h"

#include <unistd.h>

#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {

// Counts finished and failed photos and redraws one status line on stderr, starting over from a
// carriage return each time. The public methods and the destructor take the mutex; draw() and
// clear() take none and must be called with it held. The bar is shown only when it was asked for
// and stderr is a terminal, while line() prints either way.
Progress::Progress(int total, bool enabled) : total_(total), enabled_(enabled && isatty(STDERR_FILENO)) {}

Progress::~Progress() {
    std::lock_guard lock(mutex_);
    if (drawn_) std::fputc('\n', stderr);
}

void Progress::started(const std::string& name) {
    std::lock_guard lock(mutex_);
    current_ = name;
    draw();
}

void Progress::finished(const std::string& name, bool ok) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (!ok) ++failed_;
    current_ = name;
    draw();
}

void Progress::line(std::FILE* stream, const std::string& text) {
    std::lock_guard lock(mutex_);
    // The bar goes first, so that the text starts on an empty line; draw() puts it back
    // underneath.
    clear();
    std::fprintf(stream, "%s\n", imaging::escapeForTerminal(text).c_str());
    std::fflush(stream);
    draw();
}

void Progress::clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void Progress::draw() {
    if (!enabled_) return;
    constexpr int kWidth = 30;
    // 12 of 40 gives 12 * 30 / 40 = 9 signs and then the arrow head. A total of zero counts as
    // full, which avoids dividing by it.
    const int filled = total_ > 0 ? done_ * kWidth / total_ : kWidth;
    std::string bar(size_t(filled), '=');
    if (filled < kWidth) bar += '>';
    bar.resize(kWidth, ' ');
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string name = imaging::escapeForTerminal(current_);
    // Three dots and the last 37 bytes make 40; the end of a path tells photos apart better than
    // its start.
    if (name.size() > 40) name = "..." + name.substr(name.size() - 37);
    std::fprintf(stderr, "\r\033[K[%s] %d/%d%s  %.1fs  %s", bar.c_str(), done_, total_,
                 failed_ ? (" (" + std::to_string(failed_) + " failed)").c_str() : "", seconds, name.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace brimlux::cli

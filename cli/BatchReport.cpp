// SPDX-License-Identifier: MIT
#include "cli/BatchReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brimlux::cli {
namespace {

/// Length of the valid UTF-8 sequence at the start of `s`, or 0: no overlong
/// forms, no surrogates, nothing above U+10FFFF.
size_t utf8SequenceAt(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads the first byte unchecked, so `s` must not be empty.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F
        // would be a surrogate (ED A0 80 is U+D800).
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        // F4 90 80 80 would be U+110000, one past the last code point.
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off at the end of the text is refused without
    // reading past it.
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return length;
}

}  // namespace

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    char escape[8];
    while (!bytes.empty()) {
        const size_t n = utf8SequenceAt(bytes);
        const unsigned char c = static_cast<unsigned char>(bytes[0]);
        if (n == 0) {
            std::snprintf(escape, sizeof escape, "\\udc%02x", c);
            out += escape;
            bytes.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            // Multi-byte sequences end up here whole, since their lead byte is above every
            // character escaped before.
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
    return out + "\"";
}

std::string reportLine(const ReportEntry& entry) {
    using Outcome = ReportEntry::Outcome;
    const char* status = entry.outcome == Outcome::rendered ? "ok" : entry.outcome == Outcome::skipped ? "skipped" : "failed";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", entry.seconds);
    // The error text is written only for a failed entry; for the other outcomes it is null even if
    // entry.error is set.
    return "{\"input\":" + jsonString(entry.input) + ",\"output\":" + (entry.output ? jsonString(*entry.output) : "null") +
           ",\"status\":\"" + status + "\",\"error\":" + (entry.outcome == Outcome::failed ? jsonString(entry.error) : "null") +
           ",\"seconds\":" + seconds + "}\n";
}

Result<BatchReport> BatchReport::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Result<BatchReport>::failure(path + ": cannot open the report: " + std::strerror(errno));
    return BatchReport(fd, path);
}

// The source gives up its descriptor, or both destructors would close the same number, which might
// by then belong to another file.
BatchReport::BatchReport(BatchReport&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

BatchReport::~BatchReport() {
    if (fd_ >= 0) ::close(fd_);
}

Status BatchReport::add(const ReportEntry& entry) const {
    const std::string line = reportLine(entry);
    // One call, so that another process's line never lands inside this one; a
    // short write to a regular file means the disk is full.
    ssize_t written;
    do {
        written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    // A short write is reported, not continued: the rest would need a second write, and another
    // process's line could land between the two.
    if (written == ssize_t(line.size())) return {};
    return Status::failure(
        path_ + ": cannot add to the report: " + (written < 0 ? std::strerror(errno) : std::string("the disk is full")));
}

}  // namespace brimlux::cli

// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/imaging/Result.h"

namespace brimlux::cli {

/// `bytes` as a JSON string, quotes included. Valid UTF-8 is kept as it is
/// (quote, backslash and control characters escaped); every byte that is not
/// part of valid UTF-8 becomes \udcXX, XX being the byte, as Python's
/// os.fsdecode decodes file names: a path that is not UTF-8 still reads back
/// to the very same bytes (os.fsencode), and no two paths read the same.
std::string jsonString(std::string_view bytes);

/// What became of one input of a batch.
struct ReportEntry {
    std::string input;
    std::optional<std::string> output;
    enum class Outcome { rendered, skipped, failed } outcome = Outcome::rendered;
    std::string error;  // when failed
    double seconds = 0;
};

/// The entry as one line of JSON, newline included:
/// {"input":...,"output":...,"status":"ok"|"skipped"|"failed","error":null|...,"seconds":...}
std::string reportLine(const ReportEntry& entry);

/// A report file that many processes (on one machine or sharing a local
/// folder) may append to at once: each line goes out in one write() on a
/// descriptor opened with O_APPEND, so lines never interleave or overwrite
/// each other. The file is made when missing and never truncated.
class BatchReport {
public:
    /// The report at `path`, or an error naming it.
    static Result<BatchReport> open(const std::string& path);
    BatchReport(BatchReport&& other) noexcept;
    BatchReport& operator=(BatchReport&&) = delete;
    BatchReport(const BatchReport&) = delete;
    ~BatchReport();

    /// Appends the entry's line; the error names the report. Thread-safe.
    Status add(const ReportEntry& entry) const;

private:
    BatchReport(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

}  // namespace brimlux::cli

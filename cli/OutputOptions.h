// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/BatchReport.h"
#include "cli/PhotoJob.h"

namespace brimlux::cli {

/// What the commands that write one photo for each input (render, classic)
/// take alike: the inputs (on the command line, --files-from, --shard), where
/// to write (-o FILE or --out-dir DIR), the JPEG quality, whether existing
/// files are replaced or skipped, the report and the progress bar. An option
/// every such command takes is added here, once.
struct OutputOptions {
    int quality = 92;
    bool force = false;
    bool skipExisting = false;
    bool progress = true;
    std::optional<BatchReport> report;
    OutputPlan plan;
};

/// A command's own options followed by the output options.
std::vector<ArgumentParser::Option> withOutputOptions(std::vector<ArgumentParser::Option> own);

/// The output options of `brimlux-cli COMMAND`'s parsed command line and where
/// each of this shard's inputs goes (folders made); or, when they are wrong or
/// a list or report cannot be opened, the exit status with the reason reported.
std::variant<OutputOptions, int> readOutputOptions(const ArgumentParser& parser, const std::string& command);

/// Runs `render` on every job of the plan, `threads` at a time, under one
/// progress bar, skipping outputs that exist when asked and adding a line to
/// the report for each input. Each failure, and each input the plan rejected,
/// is reported by name while the others still run. Returns the command's exit
/// status.
int runBatch(const OutputOptions& options, int threads, const std::function<Status(const Job&)>& render);

}  // namespace brimlux::cli

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ArgumentParser.h"
#include "PhotoJob.h"

namespace brimlux::cli {

/// What the commands that write one photo for each input (render, classic)
/// take alike: where to write (-o FILE or --out-dir DIR), the JPEG quality,
/// whether existing files are replaced, and the progress bar. An option every
/// such command takes is added here, once.
struct OutputOptions {
    int quality = 92;
    bool force = false;
    bool progress = true;
    OutputPlan plan;
};

/// A command's own options followed by the output options.
std::vector<ArgumentParser::Option> withOutputOptions(std::vector<ArgumentParser::Option> own);

/// The output options of a parsed command line and where each of its inputs
/// goes (folders made); the error is a usage message.
Result<OutputOptions> readOutputOptions(const ArgumentParser& parser);

/// Runs `render` on every job of the plan, `threads` at a time, under one
/// progress bar. Each failure, and each input the plan rejected, is reported by
/// name while the others still run. Returns the command's exit status.
int runBatch(const OutputOptions& options, int threads, const std::function<Status(const Job&)>& render);

}  // namespace brimlux::cli

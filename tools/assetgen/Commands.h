// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

namespace brimlux::assetgen {

/// `--key value` options of one command.
using CommandOptions = std::map<std::string, std::string>;

/// Each returns the process exit code and prints what it did or why it failed.
int runLutsCommand(const CommandOptions& options);
int runDustCommand(const CommandOptions& options);
int runReportCommand(const CommandOptions& options);
int runPreviewCommand(const CommandOptions& options);
/// The skin-tone chart looks are judged on, as a PNG.
int runChartCommand(const CommandOptions& options);
/// The classic set: photo-effect strips, "colorLUT-2" in both forms, classic dust.
int runClassicCommand(const CommandOptions& options);

}  // namespace brimlux::assetgen

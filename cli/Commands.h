// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace brimlux::cli {

/// Exit statuses: every photo done; some failed; the command line was wrong.
enum ExitStatus { kSuccess = 0, kSomeFailed = 1, kUsageError = 2 };

int renderCommand(const std::vector<std::string>& args);
int filtersCommand(const std::vector<std::string>& args);
int thumbnailsCommand(const std::vector<std::string>& args);

/// The valid filter names, for error messages.
std::string filterNameList();

}  // namespace brimlux::cli

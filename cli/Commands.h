// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace brimlux::cli {

/// Exit statuses: every photo done; some failed; the command line was wrong.
enum ExitStatus { kSuccess = 0, kSomeFailed = 1, kUsageError = 2 };

/// The program that runs the commands reading photos and look files (render,
/// thumbnails, looks).
inline constexpr const char* kPhotosProgram = "brimlux-cli-photos";
/// Becomes that program with the same arguments (argv[1] is the command), so
/// its output and exit status are the command's; returns only when it cannot
/// be started.
int runPhotoCommand(char** argv);

int renderCommand(const std::vector<std::string>& args);
int filtersCommand(const std::vector<std::string>& args);
int thumbnailsCommand(const std::vector<std::string>& args);
int looksCommand(const std::vector<std::string>& args);
int classicCommand(const std::vector<std::string>& args);

/// The valid filter names, for error messages.
std::string filterNameList();

}  // namespace brimlux::cli

// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/imaging/Result.h"

namespace brimlux::cli {

/// The names listed in the file at `path` ("-" reads standard input), for
/// batches too long for a command line: separated by NUL bytes when the list
/// holds any (find -print0), else one per line; empty names are skipped.
/// The error names the list.
Result<std::vector<std::string>> readInputList(const std::string& path);

}  // namespace brimlux::cli

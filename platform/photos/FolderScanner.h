// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/Result.h"

namespace brimlux::photos {

/// A regular file found under the library folder.
struct FolderEntry {
    std::string relativePath;  // '/'-separated
    int64_t fileSize = 0;
    int64_t modificationNs = 0;
};

/// Lists the regular files under `root`, following symbolic links that stay
/// inside `root` (one leading out is skipped, with all it leads to) but entering
/// each real folder once (so link loops end), and skipping hidden names (our
/// own temporaries among them), empty files, anything unreadable and the
/// kernel's own filesystems (/proc, /sys and the like). Sorted by path.
std::vector<FolderEntry> listFolder(const std::string& root);

/// Refuses, naming it, a library folder that is an empty name, or is in
/// /proc, /sys, /dev or another of the kernel's own filesystems. A missing
/// folder passes: a library can wait for its folder to come back.
Status checkLibraryFolder(const std::string& folder);

/// The folders the listing enters, by the same rules, relative to `root`
/// (the root itself as ""), in the order entered.
std::vector<std::string> listSubfolders(const std::string& root);

/// The same facts for one file; false when it is gone or not a regular file.
bool statFile(const std::string& path, int64_t& fileSize, int64_t& modificationNs);

}  // namespace brimlux::photos

// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "FolderScanner.h"
#include "IndexDatabase.h"
#include "platform/imaging/Result.h"

namespace brimlux::photos {

/// What the index stores for one file: its format from its first bytes (the
/// name is not trusted), upright size and creation date. Fails, naming the
/// file, for non-images, unreadable or damaged headers and absurd sizes.
Result<IndexedFile> readAsset(const std::string& folder, const FolderEntry& entry, uint64_t maxPixels);

}  // namespace brimlux::photos

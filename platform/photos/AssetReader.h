// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "platform/imaging/Result.h"
#include "platform/photos/FolderScanner.h"
#include "platform/photos/IndexDatabase.h"

namespace brimlux::photos {

/// What the index stores for one file: its format from its first bytes (the
/// name is not trusted), upright size and creation date. Fails, naming the
/// file, for non-images, unreadable or damaged headers and absurd sizes.
/// A photo the library saved itself (`savedHere`) is dated by its save, the
/// file's time, so that it comes first whatever the capture time it keeps.
Result<IndexedFile> readAsset(const std::string& folder, const FolderEntry& entry, uint64_t maxPixels, bool savedHere = false);

}  // namespace brimlux::photos

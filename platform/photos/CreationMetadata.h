// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::photos {

/// The metadata a newly saved photo carries: the source's camera metadata (if
/// any) with its capture time kept as it is, and `savedAt` (UTC, offset
/// +00:00) as the modification date in EXIF and XMP. The library dates the
/// photos it saved by their save, not by this capture time.
Result<imaging::PhotoMetadata> metadataForNewPhoto(const imaging::PhotoMetadata* source, int64_t savedAt);

}  // namespace brimlux::photos

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::photos {

/// The metadata a newly saved photo carries: the source's camera metadata (if
/// any) with its capture time replaced by `savedAt` (UTC, offset +00:00), so
/// the photo stays newest-first by its save time even after an index rebuild.
Result<imaging::PhotoMetadata> metadataForNewPhoto(const imaging::PhotoMetadata* source, int64_t savedAt);

}  // namespace brimlux::photos

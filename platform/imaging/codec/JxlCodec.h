// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Orientation.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::imaging::codec {

// Pixels come as stored, with the codestream's own orientation reported beside
// them: in a JPEG XL file that field is the authority, an EXIF orientation tag
// only repeats it.

/// The stored size from the codestream's header.
Result<StoredSize> readJxlSize(std::span<const uint8_t> bytes, const std::string& name);

/// What a JPEG XL file says about itself: the codestream's orientation and the
/// EXIF (TIFF header onwards) and XMP of its container's boxes, empty when none.
struct JxlMetadata {
    Orientation orientation = Orientation::up;
    std::vector<uint8_t> exif;
    std::string xmp;
};
Result<JxlMetadata> readJxlMetadata(std::span<const uint8_t> bytes, const std::string& name);

/// The first frame (as displayed, for an animation) as premultiplied RGBA in sRGB.
Result<Bitmap> decodeJxl(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels);

}  // namespace brimlux::imaging::codec

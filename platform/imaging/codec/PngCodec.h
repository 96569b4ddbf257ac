// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "../Bitmap.h"
#include "../Result.h"

namespace brimlux::imaging::codec {

struct StoredSize {
    int width = 0;
    int height = 0;
};

/// The size in a PNG's header, without decoding pixels.
Result<StoredSize> readPngSize(std::span<const uint8_t> bytes, const std::string& name);

/// Any PNG (grey, palette, 1 to 16 bits, with or without alpha, interlaced or
/// not) as 8-bit premultiplied RGBA. 16-bit samples are rounded, not truncated.
Result<Bitmap> decodePng(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels);

}  // namespace brimlux::imaging::codec

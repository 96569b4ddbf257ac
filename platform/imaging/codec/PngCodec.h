// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"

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

/// An opaque grey picture, one byte a pixel, rows top first.
struct GreyPlane {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;
};

/// An 8-bit grey PNG without transparency or colour profile, as its stored
/// bytes, without passing through RGBA (a 4096² texture would take 64 MB there).
/// Any other PNG is a failure saying so: decodePng reads those.
Result<GreyPlane> decodeGreyPng(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels);

}  // namespace brimlux::imaging::codec

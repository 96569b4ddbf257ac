// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::imaging::codec {

/// The size of a WebP still or of an animation's canvas, from its header.
Result<StoredSize> readWebpSize(std::span<const uint8_t> bytes, const std::string& name);

/// A still, or the first frame of an animation as it shows on the canvas, as
/// premultiplied RGBA in sRGB, at 1/scaleDenominator size (libwebp scales a
/// still while decoding; an animation's frame is reduced by boxes).
Result<Bitmap> decodeWebp(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator);

}  // namespace brimlux::imaging::codec

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::imaging::codec {

/// The size in a JPEG's frame header, without decoding pixels.
Result<StoredSize> readJpegSize(std::span<const uint8_t> bytes, const std::string& name);

/// Decodes at 1/scaleDenominator size (1, 2, 4 or 8) in the DCT; the result is
/// ceil(w/n) x ceil(h/n). Grey, YCbCr, RGB and CMYK JPEGs all give opaque RGBA.
/// Damaged or truncated data is an error, not a half-grey picture.
Result<Bitmap> decodeJpeg(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator);

/// Adds the EXIF block `options` asks for to encoded JPEG bytes (unchanged when none).
Result<std::vector<uint8_t>> withExif(std::vector<uint8_t> jpeg, const JpegEncodeOptions& options, int width, int height);

}  // namespace brimlux::imaging::codec

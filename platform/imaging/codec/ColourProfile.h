// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "../Bitmap.h"

namespace brimlux::imaging::codec {

/// The ICC profile a JPEG carries in its APP2 segments, joined in sequence
/// order; empty when it has none or the pieces do not add up.
std::vector<uint8_t> jpegIccProfile(std::span<const uint8_t> jpeg);

/// Turns straight (not premultiplied) RGBA from the colours of `profile` into
/// sRGB, in place. Nothing is done for an empty profile (untagged photos are
/// sRGB), an sRGB one, or one that cannot be used for RGB (the photo is then
/// shown as stored rather than refused).
void convertToSrgb(Bitmap& bitmap, std::span<const uint8_t> profile);

/// An encoded JPEG with an sRGB profile in an APP2 segment after its JFIF and
/// EXIF segments, so that viewers that assume another space show it right.
std::vector<uint8_t> taggedAsSrgb(std::vector<uint8_t> jpeg);

}  // namespace brimlux::imaging::codec
